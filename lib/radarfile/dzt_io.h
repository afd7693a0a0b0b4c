// dzt_io: the SIR-10A DZT header, its reader, its printer and the decoder of
// the radar unit's coded processing history.
//
// A DZT file is rh_nchan headers (1024 bytes each, 512 in older files), one
// per channel, followed by the scans.  A header is kept as its 1024 on-disk
// bytes; every field is read and written through the typed little-endian
// accessors below (the floats sit at unaligned offsets).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grid.h"

#include "platform.h"

// ---------------------------------------------------------------- packed dates
// A date and time packed into 32 bits, lowest bit first: bits 0-4 seconds / 2,
// 5-10 minutes, 11-15 hours, 16-20 day, 21-24 month (1-12, 0 = no date),
// 25-31 year - 1980.  Packed and unpacked with shifts and masks.
struct DztDateStruct {
  unsigned sec2 = 0;   // seconds / 2 (0..29)
  unsigned min = 0;    // 0..59
  unsigned hour = 0;   // 0..23
  unsigned day = 0;    // 1..31
  unsigned month = 0;  // 1..12, 0 means no date
  unsigned year = 0;   // years since 1980

  // Values wider than their bit field are cut to the field's width.
  uint32_t Pack() const;
  static DztDateStruct Unpack(uint32_t packed);
  bool operator==(const DztDateStruct&) const = default;
};
// The current local date and time as a header date.
DztDateStruct DztDateNow();

// ---------------------------------------------------------------- header layout
// Byte offsets of the header fields.
namespace dzt_off {
constexpr size_t rh_tag = 0, rh_data = 2, rh_nsamp = 4, rh_bits = 6, rh_zero = 8;
constexpr size_t rh_sps = 10, rh_spm = 14, rh_mpm = 18, rh_position = 22, rh_range = 26;
constexpr size_t rh_npass = 30, rh_create = 32, rh_modif = 36;
constexpr size_t rh_rgain = 40, rh_nrgain = 42, rh_text = 44, rh_ntext = 46;
constexpr size_t rh_proc = 48, rh_nproc = 50, rh_nchan = 52;
constexpr size_t rh_epsr = 54, rh_top = 58, rh_depth = 62;
constexpr size_t rh_reserved = 66;  // 32 bytes; the last one is rh_dtype
constexpr size_t rh_dtype = 97;
constexpr size_t rh_antname = 98;  // 14 characters
constexpr size_t rh_chanmask = 112;
constexpr size_t rh_name = 114;  // 12 characters
constexpr size_t rh_chksum = 126;
constexpr size_t range_gain = 128;  // where the builders put the range-gain block
}  // namespace dzt_off

constexpr size_t DZT_HDR_BYTES = 1024;
constexpr size_t DZT_OLD_HDR_BYTES = 512;
constexpr size_t DZT_RESERVED_BYTES = 32;
constexpr size_t DZT_ANTNAME_BYTES = 14;
constexpr size_t DZT_NAME_BYTES = 12;

// rh_dtype codes (the sample type byte of newer headers).
constexpr uint8_t DZT_DTYPE_U8 = 0x00, DZT_DTYPE_S8 = 0x01, DZT_DTYPE_U16 = 0x02,
                  DZT_DTYPE_S16 = 0x03, DZT_DTYPE_S32 = 0x04, DZT_DTYPE_U32 = 0x05,
                  DZT_DTYPE_F32 = 0x10, DZT_DTYPE_F64 = 0x20;

// A type code of signed or floating-point samples.
constexpr bool DztTypeCodeIsSigned(uint8_t dtype) {
  return dtype == DZT_DTYPE_S8 || dtype == DZT_DTYPE_S16 || dtype == DZT_DTYPE_S32 || dtype == DZT_DTYPE_F32 ||
         dtype == DZT_DTYPE_F64;
}

// One 1024-byte DZT header.  A default-constructed header is all zeros.
struct DztHdr {
  std::array<uint8_t, DZT_HDR_BYTES> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
  void Clear() { bytes.fill(0); }

  // Raw little-endian access at any offset (asserted to lie inside the header).
  uint16_t U16At(size_t off) const;
  void SetU16At(size_t off, uint16_t v);
  float F32At(size_t off) const;
  void SetF32At(size_t off, float v);

  uint16_t rh_tag() const { return U16At(dzt_off::rh_tag); }
  uint16_t rh_data() const { return U16At(dzt_off::rh_data); }
  uint16_t rh_nsamp() const { return U16At(dzt_off::rh_nsamp); }
  uint16_t rh_bits() const { return U16At(dzt_off::rh_bits); }
  int16_t rh_zero() const { return int16_t(U16At(dzt_off::rh_zero)); }
  float rh_sps() const { return F32At(dzt_off::rh_sps); }
  float rh_spm() const { return F32At(dzt_off::rh_spm); }
  float rh_mpm() const { return F32At(dzt_off::rh_mpm); }
  float rh_position() const { return F32At(dzt_off::rh_position); }
  float rh_range() const { return F32At(dzt_off::rh_range); }
  uint16_t rh_npass() const { return U16At(dzt_off::rh_npass); }
  DztDateStruct rh_create() const { return DztDateStruct::Unpack(rh_create_packed()); }
  DztDateStruct rh_modif() const { return DztDateStruct::Unpack(rh_modif_packed()); }
  uint32_t rh_create_packed() const { return GetLeU32(&bytes[dzt_off::rh_create]); }
  uint32_t rh_modif_packed() const { return GetLeU32(&bytes[dzt_off::rh_modif]); }
  uint16_t rh_rgain() const { return U16At(dzt_off::rh_rgain); }
  uint16_t rh_nrgain() const { return U16At(dzt_off::rh_nrgain); }
  uint16_t rh_text() const { return U16At(dzt_off::rh_text); }
  uint16_t rh_ntext() const { return U16At(dzt_off::rh_ntext); }
  uint16_t rh_proc() const { return U16At(dzt_off::rh_proc); }
  uint16_t rh_nproc() const { return U16At(dzt_off::rh_nproc); }
  uint16_t rh_nchan() const { return U16At(dzt_off::rh_nchan); }
  float rh_epsr() const { return F32At(dzt_off::rh_epsr); }
  float rh_top() const { return F32At(dzt_off::rh_top); }
  float rh_depth() const { return F32At(dzt_off::rh_depth); }
  const uint8_t* rh_reserved() const { return &bytes[dzt_off::rh_reserved]; }  // 32 bytes
  uint8_t rh_dtype() const { return bytes[dzt_off::rh_dtype]; }
  // The character fields up to their first zero byte, at most their width
  // (the antenna name may fill all 14 bytes without a terminator).
  std::string rh_antname() const;
  std::string rh_name() const;
  uint16_t rh_chanmask() const { return U16At(dzt_off::rh_chanmask); }
  uint16_t rh_chksum() const { return U16At(dzt_off::rh_chksum); }

  void set_rh_tag(uint16_t v) { SetU16At(dzt_off::rh_tag, v); }
  void set_rh_data(uint16_t v) { SetU16At(dzt_off::rh_data, v); }
  void set_rh_nsamp(uint16_t v) { SetU16At(dzt_off::rh_nsamp, v); }
  void set_rh_bits(uint16_t v) { SetU16At(dzt_off::rh_bits, v); }
  void set_rh_zero(int16_t v) { SetU16At(dzt_off::rh_zero, uint16_t(v)); }
  void set_rh_sps(float v) { SetF32At(dzt_off::rh_sps, v); }
  void set_rh_spm(float v) { SetF32At(dzt_off::rh_spm, v); }
  void set_rh_mpm(float v) { SetF32At(dzt_off::rh_mpm, v); }
  void set_rh_position(float v) { SetF32At(dzt_off::rh_position, v); }
  void set_rh_range(float v) { SetF32At(dzt_off::rh_range, v); }
  void set_rh_npass(uint16_t v) { SetU16At(dzt_off::rh_npass, v); }
  void set_rh_create(const DztDateStruct& d) { set_rh_create_packed(d.Pack()); }
  void set_rh_modif(const DztDateStruct& d) { set_rh_modif_packed(d.Pack()); }
  void set_rh_create_packed(uint32_t v) { PutLeU32(&bytes[dzt_off::rh_create], v); }
  void set_rh_modif_packed(uint32_t v) { PutLeU32(&bytes[dzt_off::rh_modif], v); }
  void set_rh_rgain(uint16_t v) { SetU16At(dzt_off::rh_rgain, v); }
  void set_rh_nrgain(uint16_t v) { SetU16At(dzt_off::rh_nrgain, v); }
  void set_rh_text(uint16_t v) { SetU16At(dzt_off::rh_text, v); }
  void set_rh_ntext(uint16_t v) { SetU16At(dzt_off::rh_ntext, v); }
  void set_rh_proc(uint16_t v) { SetU16At(dzt_off::rh_proc, v); }
  void set_rh_nproc(uint16_t v) { SetU16At(dzt_off::rh_nproc, v); }
  void set_rh_nchan(uint16_t v) { SetU16At(dzt_off::rh_nchan, v); }
  void set_rh_epsr(float v) { SetF32At(dzt_off::rh_epsr, v); }
  void set_rh_top(float v) { SetF32At(dzt_off::rh_top, v); }
  void set_rh_depth(float v) { SetF32At(dzt_off::rh_depth, v); }
  uint8_t* rh_reserved() { return &bytes[dzt_off::rh_reserved]; }  // 32 bytes
  void set_rh_dtype(uint8_t v) { bytes[dzt_off::rh_dtype] = v; }
  // Copy at most the field's width of characters and zero the rest of it;
  // a name of exactly the width is stored without a terminator.
  void set_rh_antname(std::string_view s);
  void set_rh_name(std::string_view s);
  void set_rh_chanmask(uint16_t v) { SetU16At(dzt_off::rh_chanmask, v); }
  void set_rh_chksum(uint16_t v) { SetU16At(dzt_off::rh_chksum, v); }
};

// The 16-bit wrap-around sum of the header's 512 little-endian words, with
// the rh_chksum word taken as zero.
uint16_t DztHdrChecksum(const DztHdr& hdr);

// True when n is 2^k for k in 1..16 (a sample count of a regular DZT file).
bool IsDztSampleCountPowerOfTwo(unsigned n);

// Header size told by the zero tail of the header block: 1024 when the 50
// bytes before the last byte of nchan 1024-byte headers are all zero, else
// 512 when the same holds for 512-byte headers, else 0 (not a DZT file).
// -1 when the file ends before those bytes.  The stream position moves.
int DztZeroTailHeaderBytes(FILE* fp, int nchan);
// Traces per channel of a file of `file_size` bytes, truncated; 0 when the
// file is shorter than its headers or the layout has no bytes per scan.
int64_t DztTracesPerChannel(int64_t file_size, int64_t header_bytes, int64_t nchan, int64_t bits,
                            int64_t nsamp);
// The same for scans that start at byte `data_offset`.
int64_t DztScansPerChannel(int64_t file_size, int64_t data_offset, int64_t nchan, int64_t bits, int64_t nsamp);

// First byte of the scans.  Normally right after the nchan headers of
// `header_bytes` each; recent units write an extended header instead: with
// 1024-byte headers, an rh_data (of the first header) from nchan up to 1023
// counts kilobytes, and the scans start at rh_data x 1024 when the file is
// that long.  Any other rh_data (0, the byte counts of older files) is not
// looked at.
int64_t DztDataOffset(const DztHdr& first, int64_t nchan, int64_t header_bytes, int64_t file_size);
// True when the first header is in that extended form (rh_data counts the
// kilobytes before the scans).  Recent units write signed 32-bit samples in
// it; every other DZT file holds unsigned samples.
bool DztHasExtendedHeader(const DztHdr& first, int64_t nchan, int64_t header_bytes, int64_t file_size);
// True when the first header declares an extended header (1024-byte
// headers, rh_data from nchan up to 1023 kilobytes) that the file does not
// hold with one whole scan of every channel after it: a recent unit's file
// cut inside its extended header, whose bytes are no scans.
bool DztExtendedHeaderCutShort(const DztHdr& first, int64_t nchan, int64_t header_bytes, int64_t file_size);
// Whether the file's first header is in the extended form (its 32-bit
// samples signed); `hdr` is that header when `channel` is 0, else the first
// header is read from the file.  False when it cannot be read.
bool DztFirstHeaderExtended(const char* filename, int channel, const DztHdr& hdr, int num_hdrs, int header_bytes);
// Gives a written header the data offset that keeps its samples' type:
// signed 32-bit samples (`data_type` ELEM_S32) the extended form, one
// kilobyte per channel's header; any other type `plain_offset` as older
// headers state it.  The checksum is brought up to date.
void SetDztDataOffsetForm(DztHdr* h, int data_type, int channels, uint16_t plain_offset);

// ---------------------------------------------------------------- reader
// Opens a DZT file, checks its first header, works out the header size
// (1024, or 512 in older files), counts the traces per channel and returns
// the header of `channel` (0-based) in `hdr`.  Status 0 is success, 1-8
// are errors, 9-15 warnings after which every output is valid.  The
// warnings look at the first header only.  A file cut inside the extended
// header its first header declares (DztExtendedHeaderCutShort) is a short
// read, status 3.
int ReadOneDztHeader(const char* filename, int* num_hdrs, int* num_traces, int channel,
                     int* header_bytes, DztHdr* hdr);
extern const char* const ReadOneDztHeaderMsg[16];
// ReadOneDztHeader that also gives the first byte of the scans
// (DztDataOffset); `data_offset` may be null.
int ReadDztHeaderAt(const char* filename, int* num_hdrs, int* num_traces, int channel, int* header_bytes,
                    DztHdr* hdr, int64_t* data_offset);
// The header block of a DZT file as stored, for programs that show, check or
// rewrite the headers themselves, and the field viewer's recognition of a
// DZT file.  With the default options nothing is checked but that the bytes
// are there.
struct DztHeaderOptions {
  int max_headers = 4;  // headers read: rh_nchan of the first, held to 1..max_headers (at most 4)
  // The header editor's rule: the header of channel i must carry the tag
  // (i << 8) | 0xFF and a right checksum (statuses 4 and 5, header by header
  // as read; the first header's tag before the zero tail is looked at).
  bool strict_ids = false;
  // Only the 1024-byte layout the zero tail proves is taken (statuses 6 and
  // 7): a header written back in place over 512-byte headers would destroy
  // the first scans.
  bool exact_1024 = false;
  // The field viewer's rule: a file is DZT by its name and its headers
  // alone.  `file_name` must carry a DZT extension (IsDztViewName; status 8
  // otherwise), rh_nchan of the first header must lie in 1..max_headers
  // (status 9 otherwise, not held), and that many 1024-byte headers follow
  // one another (no zero tail is looked at).  Every header's tag and
  // checksum are checked and the last header found wrong sets the status:
  // 4 for a wrong tag, 5 for a wrong checksum (which the viewer takes as a
  // note: the file is still DZT).
  bool viewer_rule = false;
  std::string_view file_name;  // looked at by the viewer's rule only
};
struct DztHeaderBlock {
  int num_hdrs = 0;      // headers read
  int header_bytes = 0;  // as DztZeroTailHeaderBytes tells (1024, 512, 0 or -1); 1024 by the viewer's rule
  int64_t file_size = 0;
  // The bytes after the headers over the scan bytes of the first header's
  // channel (scans of all channels together; 0 without a whole one).
  int64_t num_scans = 0;
  std::array<DztHdr, 4> hdrs;  // a 512-byte header fills the first half, the rest zero
  // By the viewer's rule: a header's checksum disagrees with its bytes (a
  // note to show, not a reason to refuse the file).
  bool wrong_checksum = false;
};
// Reads the header block of the open file `fp` from its start: the first
// 1024 bytes, the zero tail, then the other headers at the header size
// (1024 unless the tail says 512).  Status 0..9 (ReadDztHeaderBlockMsg):
// 1 a null argument, 2 no first header, 3 a later header cut short, 4-9 by
// the options.  The stream is rewound before and after.
int ReadDztHeaderBlock(FILE* fp, const DztHeaderOptions& options, DztHeaderBlock* block);
extern const char* const ReadDztHeaderBlockMsg[10];
constexpr int kDztBlockWrongTag = 4;
constexpr int kDztBlockWrongChecksum = 5;
constexpr int kDztBlockNotDztName = 8;
constexpr int kDztBlockChannelCount = 9;
// True when the block's status makes the file a DZT file to the viewer: no
// fault, or only a wrong checksum.
inline bool DztViewerTakesBlock(int status) { return status == 0 || status == kDztBlockWrongChecksum; }

// True for the statuses of ReadOneDztHeader after which every output is valid.
inline bool DztHeaderUsable(int status) { return status == 0 || status >= 9; }

// The extensions the viewer takes a DZT file by: from the first '.' of the
// last path component, starting with ".dzt", ".DZT", ".czt" or ".CZT".
bool IsDztViewName(std::string_view filename);

// ---------------------------------------------------------------- listing
// Turns the coded processing-history area (`size` bytes at `coded`) into one
// text line per step, stopping once the text exceeds `max_len` characters
// (the line that crossed it stays).  An entry that would run past the end
// of the area ends the decoding.  Returns `text`.
std::string& DecodeProcHist(unsigned max_len, std::string& text, int size, const uint8_t* coded);

// Writes a readable listing of `hdr` to the standard output (an output name
// containing "stdout"), the error stream ("stderr") or a new text file.  On
// the console it pauses for a key after each block.  `num_traces` is
// printed when above 0.  Status 0, or 1 when the output cannot be opened.
// A header whose range-gain block lies beyond its 1024 bytes (a current
// unit's extended header) lists the points of `gain_beyond`, that block as
// ReadDztGainBlockBeyondHeader reads it from the file; without it (or with
// an empty one) such a block's points are not listed.
int PrintOneDztHeader(int header_bytes, int num_traces, const char* out_name,
                      const char* data_name, const DztHdr& hdr, std::span<const uint8_t> gain_beyond = {});
extern const char* const PrintOneDztHeaderMsg[2];

// The antenna models the header listing knows: the model code found in
// rh_antname and the antenna's nominal frequency as text ("900 MHz",
// "2.5 GHz", "unknown").
struct DztAntennaModel {
  const char* code;
  const char* frequency;
};
std::span<const DztAntennaModel> DztAntennaModels();
// Nominal frequency in MHz of a DZT antenna name: the frequency of the first
// model of the table whose code the name contains (DztAntennaFrequencyText;
// "1 GHz" is 1000, "2.5 GHz" 2500), or, where the table gives none ("unknown"
// or no model), the frequency the name states (AntennaNameFrequencyMHz); 0
// when neither gives one.  Every frequency taken from an antenna name (the
// file facts, and through them FORMSWAP, RADSCOPE and the velocity programs)
// comes from here.
int DztAntennaFrequencyMHz(const std::string& antname);
// The frequency in MHz an antenna name states in words: the first number
// followed by "MHz" or "GHz" (any case, blanks between allowed), rounded to
// whole MHz: "400MHz" and "400 MHz" 400, "1.5GHz" 1500; 0 when the name
// states none ("SYNTH", "5103").
int AntennaNameFrequencyMHz(std::string_view antname);
// The frequency text of the first model of the table whose code occurs
// anywhere in `antname`, or null when none does.
const char* DztAntennaFrequencyText(std::string_view antname);
// The code of the first model of the table whose frequency is `mhz`
// (DztAntennaFrequencyMHz of the code gives `mhz` back), or null when no
// model has it: an antenna name that carries a frequency into a header.
const char* DztAntennaModelOfFrequency(int mhz);

// How DztDateText writes a date.  The defaults are the header listing's
// form ("no date" alone for month 0, the hour without a leading zero); the
// viewer writes every date whole with two-digit hours.
struct DztDateTextOptions {
  bool month_zero_alone = true;  // month 0: "no date" and nothing else
  bool two_digit_hour = false;   // "(09:05:30)" rather than "(9:05:30)"
};
// "Mon d, yyyy (h:mm:ss)" of a header date; a month above 12 is "error".
std::string DztDateText(const DztDateStruct& date, const DztDateTextOptions& options = {});
// The zero-terminated text at `off` of the header, at most `width`
// characters and never beyond the header's end ("" for an offset past it).
std::string DztHeaderString(const DztHdr& hdr, size_t off, size_t width);
// The DZT time-zero sample of a header's position and range, truncated (0
// when the range or the sample count is not above 0); a value within the
// 32-bit floats' rounding of a whole sample is that sample.
int DztTimezeroSample(double rh_position, double rh_range, int rh_nsamp);

// ---------------------------------------------------------------- builders
// The variable part of a built header (range gain, text, coded history)
// ends by this offset, so the zero tail that recognition and the reader
// look for (bytes 973-1023) always stays zero.
constexpr size_t DZT_VARIABLE_END = 973;

// The values of a built header.  Empty texts count as not given.
struct DztHeaderValues {
  int hdr_num = 1;  // 1-4 set rh_tag
  uint16_t rh_nsamp = 0, rh_bits = 0;
  int16_t rh_zero = 0;
  float rh_sps = 0.0f, rh_spm = 0.0f, rh_mpm = 0.0f, rh_position = 0.0f, rh_range = 0.0f;
  uint16_t rh_npass = 0, rh_nchan = 1;
  float rh_epsr = 0.0f, rh_top = 0.0f, rh_depth = 0.0f;
  uint8_t rh_dtype = 0;
  std::string antname, name, text;
  std::vector<float> rg_values;    // the range-gain points, dB
  std::vector<uint8_t> proc_hist;  // the coded history
  std::optional<DztDateStruct> create_date;
};

// Builds a whole header: every byte not set is zero, the range-gain block
// sits at byte 128, the text right after it and the coded history right
// after the text.  When they do not fit before DZT_VARIABLE_END the coded
// history is cut first, then the text (which keeps a terminating zero);
// gain points that would not fit are dropped.  `rh_modif` is the current
// date and time; the checksum is valid.  Header numbers 1-4 set `rh_tag`.
void SetDzt5xHeader(const DztHeaderValues& v, DztHdr* hdr);
// The same without the sample-type byte (rh_dtype stays 0).
void SetDztHeaderNoType(int hdr_num, uint16_t rh_nsamp, uint16_t rh_bits, int16_t rh_zero, float rh_sps,
                        float rh_spm, float rh_mpm, float rh_position, float rh_range, uint16_t rh_npass,
                        uint16_t rh_nchan, float rh_epsr, float rh_top, float rh_depth, const char* antname,
                        const char* name, const char* text, uint16_t rg_breaks, const float* rg_values,
                        uint16_t rh_nproc, const uint8_t* proc_hist, const DztDateStruct* create_date,
                        DztHdr* hdr);

// Sets field `field` (0-31, the header fields in their on-disk order, then
// 28 gain-point count, 29 gain values, 30 text, 31 coded history) from
// `value`, whose type depends on the field: uint16_t for 0, 2, 3, 10, 19,
// 28; float for 5-9 and 20-22; a packed uint32_t date for 11 and 12; a
// zero-terminated string for 24, 26, 30, 31; an array of floats for 29.
// Out-of-range values are ignored.  Changing the size of the gain block,
// the text or the history moves what follows it; nothing is moved when the
// header's own offsets and counts do not describe a sound layout.  The
// checksum is recomputed after every call.
void SetDztHeaderField(int field, const void* value, DztHdr* hdr);

// ---------------------------------------------------------------- copying blocks
// The blocks of a DZT header as a writer copies them into the header of a
// new file, each bounded by the header's `header_bytes` (at most 1024), by
// its own count field and by a cap: the text (up to its first zero byte, at
// most `max_text` characters), the range-gain points (at most
// `max_gain_points`) and the coded history bytes (at most `max_coded`).
struct DztHdrBlocks {
  std::string text;
  std::vector<float> gain;
  std::vector<uint8_t> coded_hist;
};
DztHdrBlocks CopyDztHdrBlocks(const DztHdr& hdr, int header_bytes, size_t max_text, size_t max_gain_points,
                              size_t max_coded);

// True when the header's own offsets and counts describe blocks that
// SetDztHeaderField can change: a range-gain block at byte 128 (or none),
// text and coded history after it inside the variable part, apart.
bool DztHeaderBlocksSound(const DztHdr& hdr);
// Lays `blocks` out afresh in the header as SetDzt5xHeader lays them (the
// range-gain block at byte 128, the text after it, the coded history after
// the text, fitted before DZT_VARIABLE_END); every byte from 128 on is
// rewritten, the fixed fields stay, the checksum is brought up to date.
void SetDztHeaderBlocks(const DztHdrBlocks& blocks, DztHdr* hdr);
// The range-gain points of a header that places its block beyond its own
// 1024 bytes, as current units do (rh_rgain 2048): the block lies in the
// extended header, rh_rgain bytes from the start of channel `channel`'s
// header, after all `num_hdrs` headers and before the first scan at
// `data_offset`.  At most `max_points` points; none when the block does not
// lie there whole or cannot be read.
std::vector<float> ReadDztGainBeyondHeader(const char* filename, const DztHdr& hdr, int channel, int num_hdrs,
                                           int64_t data_offset, size_t max_points);
// The whole range-gain block of such a header as it lies in the file (its
// point count, then the points): rh_nrgain bytes, or none when the block
// does not lie there whole or cannot be read.
std::vector<uint8_t> ReadDztGainBlockBeyondHeader(const char* filename, const DztHdr& hdr, int channel,
                                                  int num_hdrs, int64_t data_offset);
// Channel `channel`'s header `hdr` (its size in `header_bytes`) with its
// blocks where a written header keeps them, so that a writer can copy them
// and a history line always has its place: bytes past a 512-byte header are
// zero, and a header whose blocks the field setter cannot change (a current
// unit's range gain beyond the header, in its extended header) has them
// laid out afresh as the builders lay them, that gain block read from the
// file `filename` (ReadDztGainBeyondHeader with the file's `num_hdrs` and
// `data_offset`); `header_bytes` then says 1024.
DztHdr DztHeaderWithBlocksInside(const char* filename, const DztHdr& hdr, int channel, int num_hdrs,
                                 int64_t data_offset, int* header_bytes);

// The name a DZT header keeps for a file: the last path component (after
// any drive, '/' or '\\') up to its first '.'.
std::string DztNameOfFile(std::string_view filename);

// ---------------------------------------------------------------- channel readers
// Reads `num_cols` scans of one channel from trace `first_trace` (0-based)
// into grid columns 0..num_cols-1: each column receives the channel's whole
// block of rh_nsamp samples as stored (samples 0 and 1 are the marker
// words).  The grid must have at least num_cols columns of num_rows rows.
// 8-bit and 16-bit files respectively; statuses in the message tables.
int GetDztChSubGrid8(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                     int64_t num_rows, GprGrid<uint8_t>* grid);
int GetDztChSubGrid16(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                      int64_t num_rows, GprGrid<uint16_t>* grid);
// The same into an untyped view whose elements are 1 or 2 bytes wide, for
// callers that hold grids of several element types in one block.
int GetDztChSubGrid8(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                     int64_t num_rows, const GprGridView& grid);
int GetDztChSubGrid16(const char* filename, int channel, int64_t first_trace, int64_t num_cols,
                      int64_t num_rows, const GprGridView& grid);
extern const char* const GetDztChSubGrid8Msg[11];
extern const char* const GetDztChSubGrid16Msg[11];

// Fills image[row][col] with the high byte of sample first_samp + row of
// the col-th displayed trace of `channel`, from an 8-, 16- or 32-bit file.
// After each displayed trace up to `skip_traces` traces are passed over,
// never beyond trace `last_trace`; a skip that meets the end of the file
// continues at trace `last_trace`.  Signed 32-bit samples (the extended
// header of recent units) are scaled instead, from [min_data_val,
// max_data_val] to 0..255 (clamped) as GetSubImage8 scales them; when
// min_data_val >= max_data_val from the channel's own range of samples
// (marker words excepted), found in one pass before the image is read.
int GetDztChSubImage8(const char* filename, int channel, int64_t first_samp, int64_t first_trace,
                      int64_t last_trace, int64_t skip_traces, int64_t num_cols, int64_t num_rows,
                      GprImage8* image, double min_data_val = 0.0, double max_data_val = 0.0);
extern const char* const GetDztChSubImage8Msg[11];

// ---------------------------------------------------------------- writer
// Writes the headers (1024 bytes each), then `num_traces` grid columns of
// `num_samps` samples of `bits` (8, 16 or 32) bits.  Sample 0 of every
// written trace is all ones and sample 1 the unmarked value (0xF1 in the
// high byte) unless it holds the mark (0xE8 in the high byte); the caller's
// grid is not changed.  A sample count that is not a power of two is padded
// with mid values to the next one; the headers written then say the padded
// count, with rh_range grown so the sample interval stays, and a fresh
// checksum (the caller's headers are not changed).  Padded counts above
// 32768 are refused.  The file appears (or replaces an older one) only when
// it was written whole.  With `marks` of a scan-counting unit the marker
// words are written as that unit's (see the tick marks below): sample 0 the
// trace's number counted on from the input's first, sample 1 as the grid
// holds it (not 0 on a marked trace).
struct DztMarkConvention;
int SaveDztFile(const char* filename, int64_t num_traces, int64_t num_samps, int bits, int num_hdrs,
                const DztHdr* const* hdrs, const GprGridView& grid, const DztMarkConvention& marks);
// The same with the suite's marker words.
int SaveDztFile(const char* filename, int64_t num_traces, int64_t num_samps, int bits, int num_hdrs,
                const DztHdr* const* hdrs, const GprGridView& grid);
extern const char* const SaveDztFileMsg[7];

// ---------------------------------------------------------------- tick marks
// Two conventions of the marker words (samples 0 and 1 of every channel
// block) are met in the field.  The suite's own: sample 0 all ones, sample 1
// the mark value (0xE8 in its high byte) on a marked scan, else the unmarked
// value (0xF1 in its high byte).  Later units count the scans in sample 0
// (from any start, cut to the sample width, so a count wraps to 0) and mark
// a scan by a non-zero sample 1 (0x64 in its high byte as they write it), 0
// on the others.  A file keeps one convention, told by the evidence of its
// first scans (up to kDztMarkEvidenceScans): a line counts its scans when
// sample 0 steps by one from scan to scan in at least three of every four
// steps, or in every step but one that skips a single dropped scan; a line of
// one scan counts when its sample 0 is 0.  Anything else (all ones, or data
// whose first words merely happen to step by one once) is the suite's.
// Files of other formats carry no marker words (kNone: nothing is marked,
// nothing is written).
enum class DztMarkStyle { kSuite, kScanCounter, kNone };
// The convention of a line and, for a counting line, the count of its first
// scan: writers number their output scans upwards from it.
struct DztMarkConvention {
  DztMarkStyle style = DztMarkStyle::kSuite;
  uint32_t first_count = 0;
};
inline constexpr int64_t kDztMarkEvidenceScans = 64;
// True when a line of `style` carries marker words in its samples (every
// DZT line; kNone: the other formats).
constexpr bool CarriesMarkerWords(DztMarkStyle style) { return style != DztMarkStyle::kNone; }
// True when a line of `style` counts its scans in its first marker word.
constexpr bool CountsScans(DztMarkStyle style) { return style == DztMarkStyle::kScanCounter; }
// How a suite-convention sample 1 is tested: the exact mark value, or
// MARKFIND's pattern (8 bits: low four bits 8; 16 bits: bits 8-11 equal to
// 8; 32 bits: the exact value).
enum class DztSuiteMarkTest { kExact, kPattern };

// Sample 0 of every block all ones, for 1-, 2- or 4-byte samples.
uint32_t DztAllOnes(int bytes_per_sample);
// The mark value of the suite's convention (0xE8 in the high byte).
uint32_t DztSuiteMarkValue(int bytes_per_sample);
// The mark value the scan-counting units write (0x64 in the high byte).
uint32_t DztCounterMarkValue(int bytes_per_sample);
// Sample `index` of a block of 1-, 2- or 4-byte little-endian samples.
uint32_t DztBlockSample(const uint8_t* block, int bytes_per_sample, int index);

// The convention of a line from its first `count` scans in memory, each
// `scan_bytes` long and starting with the first channel's block (at least
// two samples).  Samples of other widths than 1, 2 or 4 bytes carry no
// marks: the suite's convention, which never finds one then.  The one rule
// every reader and writer of marks goes by (ReadGprMarkConvention reads the
// scans of a file for it).
DztMarkConvention DztMarkConventionOfScans(const uint8_t* scans, int64_t count, int64_t scan_bytes,
                                           int bytes_per_sample);
// True when `word`, the second sample of a channel block, marks the scan in
// `style` (the suite's value tested by `test`; a scan counter's not 0).
bool DztMarkWordMarked(uint32_t word, int bytes_per_sample, DztMarkStyle style,
                       DztSuiteMarkTest test = DztSuiteMarkTest::kExact);
// True when a channel block's marker words carry a tick mark in `style`.
bool DztBlockMarked(const uint8_t* block, int bytes_per_sample, DztMarkStyle style,
                    DztSuiteMarkTest test = DztSuiteMarkTest::kExact);
// Writes the marker words of output scan `scan` (counted from 0) into a
// channel block in the convention `marks`: the suite's all ones and mark or
// unmarked value; or the scan counter (the line's first count plus `scan`,
// cut to the sample width) and, on a marked scan, `counter_mark` (the
// input's own non-zero sample 1; 0 gives DztCounterMarkValue), 0 on others.
// Nothing is written for kNone.
void PutDztMarkWords(uint8_t* block, int bytes_per_sample, const DztMarkConvention& marks, int64_t scan,
                     bool marked, uint32_t counter_mark = 0);

// The writer behind SaveDztFile, for files written a run of traces at a
// time (surveys larger than memory).  Open writes the headers; each
// WriteTraces call writes `count` columns of `grid` from column
// `first_col`; Close flushes.  Each returns a status of SaveDztFileMsg.
// Opened on a name, the writer makes its own OutputFile, which Close
// commits (the file appears only when written whole); opened on an output
// the caller made, Close only flushes and the caller commits.
struct DztTraceWriter {
  OutputFile own;
  OutputFile* out = nullptr;
  int64_t samples = 0, padded = 0;
  int bytes_per_sample = 0;
  std::vector<uint8_t> block;
  size_t used = 0;
  // The marker words written, in the convention the grid's traces carry
  // them: the suite's (sample 0 all ones; sample 1 kept when it holds the
  // exact mark, else made the unmarked value), or a scan counter's (sample 0
  // the output scan's number counted on from the input's first count,
  // sample 1 kept as the grid holds it).
  DztMarkConvention marks;
  int channels = 1;
  int64_t columns_written = 0;

  DztTraceWriter() = default;
  DztTraceWriter(const DztTraceWriter&) = delete;
  DztTraceWriter& operator=(const DztTraceWriter&) = delete;

  int Open(const char* filename, int64_t num_samps, int bits, int num_hdrs, const DztHdr* const* hdrs);
  int Open(OutputFile& output, int64_t num_samps, int bits, int num_hdrs, const DztHdr* const* hdrs);
  bool IsOpen() const { return out != nullptr; }
  int WriteTraces(const GprGridView& grid, int64_t first_col, int64_t count);
  int Close();
};
