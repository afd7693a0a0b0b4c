/*
 * Gives access to DZT headers held as raw little-endian bytes (fields, packed dates, name strings
 * and the checksum) and to the readers that find headers, the data start and the scan counts in a
 * file. ReadDztHeaderAt is the main reader: it checks the first header, finds the header size by
 * probing for a zeroed tail, and places the data start either after the headers or after an
 * extended header whose length rh_data gives in kilobytes. It then counts scans per channel.
 * ReadDztHeaderBlock reads the whole block under options and rewinds the stream before and after.
 * The gain readers use the data start to keep their reads between the headers and the first scan.
 */
#include "dzt_io.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "gen_io.h"
#include "zr_util1.h"

// ---------------------------------------------------------------- packed dates
uint32_t DztDateStruct::Pack() const {
  // sec2 uses bits 0-4, min bits 5-10, hour bits 11-15, day bits 16-20, month bits 21-24 and year
  // bits 25-31. Fields that are out of range are masked, so a min of 70 packs as 70 & 63 = 6.
  return (uint32_t(sec2) & 0x1Fu) | ((uint32_t(min) & 0x3Fu) << 5) | ((uint32_t(hour) & 0x1Fu) << 11) |
         ((uint32_t(day) & 0x1Fu) << 16) | ((uint32_t(month) & 0x0Fu) << 21) |
         ((uint32_t(year) & 0x7Fu) << 25);
}

// The exact inverse of Pack's layout, so Pack(Unpack(x)) returns x for any 32-bit value.
DztDateStruct DztDateStruct::Unpack(uint32_t packed) {
  DztDateStruct d;
  d.sec2 = packed & 0x1Fu;
  d.min = (packed >> 5) & 0x3Fu;
  d.hour = (packed >> 11) & 0x1Fu;
  d.day = (packed >> 16) & 0x1Fu;
  d.month = (packed >> 21) & 0x0Fu;
  d.year = (packed >> 25) & 0x7Fu;
  return d;
}

// ---------------------------------------------------------------- header fields
uint16_t DztHdr::U16At(size_t off) const {
  // Each accessor asserts that the whole field lies inside the header bytes.
  GPR_ASSERT(off + 2 <= DZT_HDR_BYTES, "dzt_io");
  return GetLeU16(&bytes[off]);
}

void DztHdr::SetU16At(size_t off, uint16_t v) {
  GPR_ASSERT(off + 2 <= DZT_HDR_BYTES, "dzt_io");
  PutLeU16(&bytes[off], v);
}

float DztHdr::F32At(size_t off) const {
  GPR_ASSERT(off + 4 <= DZT_HDR_BYTES, "dzt_io");
  return GetLeF32(&bytes[off]);
}

void DztHdr::SetF32At(size_t off, float v) {
  GPR_ASSERT(off + 4 <= DZT_HDR_BYTES, "dzt_io");
  PutLeF32(&bytes[off], v);
}

namespace {
// Stops at the first NUL or at width, so a field filled to its full width yields width characters
// with no terminator needed.
std::string CharField(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Truncates to width and zero-fills the rest; a string of exactly width characters is stored
// without a NUL, which CharField still reads back whole.
void SetCharField(uint8_t* p, size_t width, std::string_view s) {
  size_t n = s.size() < width ? s.size() : width;
  for (size_t i = 0; i < width; ++i) p[i] = i < n ? uint8_t(s[i]) : 0;
}
}  // namespace

std::string DztHdr::rh_antname() const { return CharField(&bytes[dzt_off::rh_antname], DZT_ANTNAME_BYTES); }
std::string DztHdr::rh_name() const { return CharField(&bytes[dzt_off::rh_name], DZT_NAME_BYTES); }
void DztHdr::set_rh_antname(std::string_view s) {
  SetCharField(&bytes[dzt_off::rh_antname], DZT_ANTNAME_BYTES, s);
}
void DztHdr::set_rh_name(std::string_view s) { SetCharField(&bytes[dzt_off::rh_name], DZT_NAME_BYTES, s); }

// Sums every 16-bit little-endian word except the checksum word itself, wrapping modulo 65536, so
// a header stays valid after the checksum is stored.
uint16_t DztHdrChecksum(const DztHdr& hdr) {
  uint16_t sum = 0;
  for (size_t off = 0; off < DZT_HDR_BYTES; off += 2)
    if (off != dzt_off::rh_chksum) sum = uint16_t(sum + GetLeU16(&hdr.bytes[off]));
  return sum;
}

// Accepts 2 through 65536; 0 and 1 are not counted as powers of two here.
bool IsDztSampleCountPowerOfTwo(unsigned n) {
  for (int k = 1; k <= 16; ++k)
    if (n == (1u << k)) return true;
  return false;
}

// ---------------------------------------------------------------- reader
const char* const ReadOneDztHeaderMsg[16] = {
    "ReadOneDztHeader(): No errors.",
    "ReadOneDztHeader() ERROR: Function argument list contains a NULL pointer.",
    "ReadOneDztHeader() ERROR: fopen() failed.",
    "ReadOneDztHeader() ERROR: Short count from fread().",
    "ReadOneDztHeader() ERROR: Invalid channel selected.",
    "ReadOneDztHeader() ERROR: Invalid DZT header format - rh_bits not 8,16,32.",
    "ReadOneDztHeader() ERROR: Invalid DZT header format - rh_nsamp not 2**i.",
    "ReadOneDztHeader() ERROR: Invalid DZT header format - rh_nchan not 1,2,3,4.",
    "ReadOneDztHeader() ERROR: Invalid DZT header format - last 50 bytes != 0.",
    "ReadOneDztHeader() WARNING: Header ID is incorrect (not 0x0nFF).",
    "ReadOneDztHeader() WARNING: Possible header corruption -- checksum is wrong.",
    "ReadOneDztHeader() WARNING: Possible modified DZT header - rh_nsamp not 2**i.",
    "ReadOneDztHeader() WARNING: rh_nsamp not 2**i and header ID is incorrect.",
    "ReadOneDztHeader() WARNING: rh_nsamp not 2**i and checksum is wrong.",
    "ReadOneDztHeader() WARNING: header ID is incorrect and checksum is wrong.",
    "ReadOneDztHeader() WARNING: rh_nsamp not 2**i, header ID incorrect, checksum wrong.",
};

namespace {

bool IsDztBitWidth(unsigned bits) { return bits == 8 || bits == 16 || bits == 32; }

}  // namespace

// For each header size in turn, checks that the 50 bytes starting 51 bytes before the end of nchan
// headers are zero; with nchan 2 and size S these are bytes 2S-51 to 2S-2. It returns the first
// size that passes, 0 when none passes, and -1 on a seek or read failure. The stream position is
// left moved.
int DztZeroTailHeaderBytes(FILE* fp, int nchan) {
  for (int64_t size : {int64_t(DZT_HDR_BYTES), int64_t(DZT_OLD_HDR_BYTES)}) {
    int64_t first = int64_t(nchan) * size - 51;
    if (std::fseek(fp, long(first), SEEK_SET) != 0) return -1;
    bool all_zero = true;
    for (int i = 0; i < 50 && all_zero; ++i) {
      int c = std::fgetc(fp);
      if (c == EOF) return -1;
      if (c != 0) all_zero = false;
    }
    if (all_zero) return int(size);
  }
  return 0;
}

const char* const ReadDztHeaderBlockMsg[10] = {
    "ReadDztHeaderBlock(): No errors.",
    "ReadDztHeaderBlock() ERROR: Function argument list contains a NULL pointer.",
    "ReadDztHeaderBlock() ERROR: Unable to read the first header.",
    "ReadDztHeaderBlock() ERROR: Unable to read header 2, 3, or 4.",
    "ReadDztHeaderBlock() ERROR: Header ID is incorrect.",
    "ReadDztHeaderBlock() ERROR: Header checksum is wrong.",
    "ReadDztHeaderBlock() ERROR: File has 512-byte headers.",
    "ReadDztHeaderBlock() ERROR: Header block does not end in zeros.",
    "ReadDztHeaderBlock() ERROR: File name has no DZT extension.",
    "ReadDztHeaderBlock() ERROR: rh_nchan is outside the channels allowed."};

namespace {

// Scans of the first header's channel layout after `header_bytes` bytes.
int64_t ScansAfterHeaders(const DztHdr& first, int64_t file_size, int64_t header_bytes) {
  // Counts whole scans of one header's layout, without dividing by the channel count; it gives 0
  // when there is no data or a scan has no bytes.
  const int64_t scan_bytes = int64_t(first.rh_nsamp()) * first.rh_bits() / 8;
  const int64_t data = file_size - header_bytes;
  return scan_bytes > 0 && data > 0 ? data / scan_bytes : 0;
}

// The viewer's rule after the first header: the further headers one after
// another, then every tag and checksum, the last header found wrong setting
// the status.
int ReadViewerHeaders(FILE* fp, int nchan, int max_headers, DztHeaderBlock& block) {
  // Further headers are read straight after the first, each DZT_HDR_BYTES long; num_hdrs grows as
  // each read succeeds, so a short read leaves the count of headers already read.
  if (nchan < 1 || nchan > max_headers) return kDztBlockChannelCount;
  for (int k = 1; k < nchan; ++k) {
    if (std::fread(block.hdrs[size_t(k)].data(), 1, DZT_HDR_BYTES, fp) != DZT_HDR_BYTES) return 3;
    block.num_hdrs = k + 1;
  }
  block.header_bytes = int(DZT_HDR_BYTES);
  int status = 0;
  for (int k = 0; k < nchan; ++k) {
    const DztHdr& h = block.hdrs[size_t(k)];
    // The expected tag carries the header index in its high byte: 0x00FF, then 0x01FF, 0x02FF and
    // so on.
    if (h.rh_tag() != uint16_t((k << 8) | 0xFF)) status = kDztBlockWrongTag;
    if (DztHdrChecksum(h) != h.rh_chksum()) {
      status = kDztBlockWrongChecksum;
      block.wrong_checksum = true;
    }
  }
  return status;
}

int ReadHeaderBlockFromStart(FILE* fp, const DztHeaderOptions& options, DztHeaderBlock& block) {
  // Under the viewer rule the name must carry a DZT extension before any byte is read.
  if (options.viewer_rule && !IsDztViewName(options.file_name)) return kDztBlockNotDztName;
  DztHdr& first = block.hdrs[0];
  if (std::fread(first.data(), 1, DZT_HDR_BYTES, fp) != DZT_HDR_BYTES) return 2;
  const int nchan = first.rh_nchan();
  const int max_headers = std::clamp(options.max_headers, 1, 4);
  int64_t size = int64_t(DZT_HDR_BYTES);
  if (options.viewer_rule) {
    block.num_hdrs = 1;
    const int status = ReadViewerHeaders(fp, nchan, max_headers, block);
    // A wrong tag or checksum is reported but still fills the sizes; other failures stop here.
    if (status != 0 && status != kDztBlockWrongTag && status != kDztBlockWrongChecksum) return status;
    block.file_size = StreamSize(fp);
    block.num_scans = ScansAfterHeaders(first, block.file_size, nchan * size);
    return status;
  }
  // nchan 0 still reads one header, and more than max_headers channels read only max_headers
  // headers.
  const int count = std::clamp(nchan, 1, max_headers);
  if (options.strict_ids && first.rh_tag() != 0x00FF) return kDztBlockWrongTag;
  const int tail = DztZeroTailHeaderBytes(fp, std::max(nchan, 1));
  block.header_bytes = tail;
  // Without exact_1024 a tail of 0 falls through, reading full-size headers with header_bytes left
  // at 0.
  if (options.exact_1024) {
    if (tail == int(DZT_OLD_HDR_BYTES)) return 6;
    if (tail != int(DZT_HDR_BYTES)) return 7;
  }
  if (tail == int(DZT_OLD_HDR_BYTES)) size = int64_t(DZT_OLD_HDR_BYTES);
  for (int i = 0; i < count; ++i) {
    DztHdr& hdr = block.hdrs[size_t(i)];
    if (i > 0) {
      // Cleared first so an old-size read, which is shorter, leaves the rest of the header zero.
      hdr.Clear();
      if (std::fseek(fp, long(i * size), SEEK_SET) != 0 ||
          std::fread(hdr.data(), 1, size_t(size), fp) != size_t(size))
        return 3;
    }
    if (options.strict_ids) {
      if (hdr.rh_tag() != uint16_t((i << 8) | 0xFF)) return kDztBlockWrongTag;
      if (hdr.rh_chksum() != DztHdrChecksum(hdr)) return kDztBlockWrongChecksum;
    }
  }
  block.num_hdrs = count;
  block.file_size = StreamSize(fp);
  block.num_scans = ScansAfterHeaders(first, block.file_size, count * size);
  return 0;
}

}  // namespace

int ReadDztHeaderBlock(FILE* fp, const DztHeaderOptions& options, DztHeaderBlock* block) {
  if (fp == nullptr || block == nullptr) return 1;
  *block = DztHeaderBlock{};
  std::rewind(fp);
  const int status = ReadHeaderBlockFromStart(fp, options, *block);
  std::rewind(fp);
  return status;
}

int64_t DztTracesPerChannel(int64_t file_size, int64_t header_bytes, int64_t nchan, int64_t bits,
                            int64_t nsamp) {
  // Headers are taken to end at header_bytes times nchan, with no extended header.
  return DztScansPerChannel(file_size, header_bytes * nchan, nchan, bits, nsamp);
}

int64_t DztScansPerChannel(int64_t file_size, int64_t data_offset, int64_t nchan, int64_t bits,
                           int64_t nsamp) {
  int64_t scan_bytes = (bits / 8) * nsamp;
  int64_t data_bytes = file_size - data_offset;
  if (scan_bytes <= 0 || nchan <= 0 || data_bytes <= 0) return 0;
  // 10000 data bytes, 16 bits, nsamp 512 and 2 channels give 1024-byte scans: 10000 / 1024 = 9,
  // then 9 / 2 = 4 traces. The result is capped at INT_MAX because callers store it in an int.
  int64_t traces = data_bytes / scan_bytes / nchan;
  return traces > INT_MAX ? INT_MAX : traces;
}

bool DztHasExtendedHeader(const DztHdr& first, int64_t nchan, int64_t header_bytes, int64_t file_size) {
  if (header_bytes != int64_t(DZT_HDR_BYTES)) return false;
  const int64_t kb = first.rh_data();
  // rh_data counts kilobytes: it must cover at least one per channel, stay below 1024 and fit in
  // the file, so rh_data 4 with 2 channels places data at 4096 in a file of at least 4096 bytes.
  return kb >= nchan && kb < 1024 && kb * 1024 <= file_size;
}

bool DztExtendedHeaderCutShort(const DztHdr& first, int64_t nchan, int64_t header_bytes, int64_t file_size) {
  if (header_bytes != int64_t(DZT_HDR_BYTES)) return false;
  const int64_t kb = first.rh_data();
  if (kb < nchan || kb >= 1024) return false;
  const int64_t scan_bytes = nchan * int64_t(first.rh_nsamp()) * (first.rh_bits() / 8);
  // Cut short when the extended header plus one full scan of every channel runs past the end of
  // the file.
  return kb * 1024 + scan_bytes > file_size;
}

void SetDztDataOffsetForm(DztHdr* h, int data_type, int channels, uint16_t plain_offset) {
  // For signed 32-bit data the channel count is stored, the smallest kilobyte value
  // DztHasExtendedHeader accepts. The checksum is then recomputed.
  h->set_rh_data(data_type == ELEM_S32 ? uint16_t(channels) : plain_offset);
  h->set_rh_chksum(DztHdrChecksum(*h));
}

int64_t DztDataOffset(const DztHdr& first, int64_t nchan, int64_t header_bytes, int64_t file_size) {
  if (DztHasExtendedHeader(first, nchan, header_bytes, file_size)) return int64_t(first.rh_data()) * 1024;
  // Without an extended header, data starts right after nchan headers.
  return nchan * header_bytes;
}

std::vector<uint8_t> ReadDztGainBlockBeyondHeader(const char* filename, const DztHdr& hdr, int channel,
                                                  int num_hdrs, int64_t data_offset) {
  std::vector<uint8_t> block;
  const int64_t size = hdr.rh_nrgain();
  // The channel's header start plus rh_rgain; blocks under 2 bytes are refused.
  const int64_t at = int64_t(channel) * int64_t(DZT_HDR_BYTES) + hdr.rh_rgain();
  // Past every header (a block inside one would be another header's bytes)
  // and ending by the first scan.
  if (filename == nullptr || channel < 0 || size < 2 || hdr.rh_rgain() < DZT_HDR_BYTES ||
      at < int64_t(num_hdrs) * int64_t(DZT_HDR_BYTES) || at + size > data_offset)
    return block;
  FileHandle file{OpenFile(filename, "rb")};
  block.assign(size_t(size), 0);
  // Any open, seek or short-read failure returns an empty block.
  if (file.fp == nullptr || std::fseek(file.fp, long(at), SEEK_SET) != 0 ||
      std::fread(block.data(), 1, block.size(), file.fp) != block.size())
    block.clear();
  return block;
}

std::vector<float> ReadDztGainBeyondHeader(const char* filename, const DztHdr& hdr, int channel, int num_hdrs,
                                           int64_t data_offset, size_t max_points) {
  std::vector<float> gain;
  const std::vector<uint8_t> block = ReadDztGainBlockBeyondHeader(filename, hdr, channel, num_hdrs, data_offset);
  if (block.size() < 2) return gain;
  // The first word counts the points, capped by the bytes present and by max_points: a 42-byte
  // block claiming 20 points yields (42 - 2) / 4 = 10.
  const size_t points = std::min({size_t(GetLeU16(block.data())), (block.size() - 2) / 4, max_points});
  for (size_t k = 0; k < points; ++k) gain.push_back(GetLeF32(&block[2 + 4 * k]));
  return gain;
}

int ReadOneDztHeader(const char* filename, int* num_hdrs, int* num_traces, int channel,
                     int* header_bytes, DztHdr* hdr) {
  // The same reading as ReadDztHeaderAt, without reporting the data start.
  return ReadDztHeaderAt(filename, num_hdrs, num_traces, channel, header_bytes, hdr, nullptr);
}

int ReadDztHeaderAt(const char* filename, int* num_hdrs, int* num_traces, int channel, int* header_bytes,
                    DztHdr* hdr, int64_t* data_offset) {
  if (filename == nullptr || num_hdrs == nullptr || num_traces == nullptr || header_bytes == nullptr ||
      hdr == nullptr)
    return 1;
  FileHandle file{OpenFile(filename, "rb")};
  if (file.fp == nullptr) return 2;
  *header_bytes = int(DZT_HDR_BYTES);
  if (std::fread(hdr->data(), 1, DZT_HDR_BYTES, file.fp) != DZT_HDR_BYTES) return 3;

  if (!IsDztBitWidth(hdr->rh_bits())) return 5;
  // A sample count of zero would leave no scan to count; it is refused
  // rather than divided by.
  if (hdr->rh_nsamp() == 0) return 6;
  // A sample count that is not a power of two is only flagged, and joins the warnings at the end.
  const bool nsamp_flag = !IsDztSampleCountPowerOfTwo(hdr->rh_nsamp());
  int nchan = hdr->rh_nchan();
  *num_hdrs = nchan;
  if (nchan < 1 || nchan > 4) return 7;
  if (channel < 0 || channel >= nchan) return 4;
  bool tag_flag = hdr->rh_tag() != 0x00FF;
  bool checksum_flag = DztHdrChecksum(*hdr) != hdr->rh_chksum();

  int size = DztZeroTailHeaderBytes(file.fp, nchan);
  if (size < 0) return 3;
  if (size == 0) {
    *header_bytes = int(DZT_OLD_HDR_BYTES);  // the last size tried
    return 8;
  }
  *header_bytes = size;
  const int64_t file_size = StreamSize(file.fp);
  // The bytes of a cut extended header would be read as scans.
  if (DztExtendedHeaderCutShort(*hdr, nchan, size, file_size)) return 3;
  const int64_t start = DztDataOffset(*hdr, nchan, size, file_size);
  if (data_offset != nullptr) *data_offset = start;

  // Another channel's header is read at channel * size, and the trace count below uses it in place
  // of the first header.
  if (channel != 0) {
    hdr->Clear();
    if (std::fseek(file.fp, long(int64_t(channel) * size), SEEK_SET) != 0 ||
        std::fread(hdr->data(), 1, size_t(size), file.fp) != size_t(size))
      return 3;
    // The trace count below divides by this channel's own layout, so it
    // must be as sound as the first header's.  The warnings stay those of
    // the first header.
    if (!IsDztBitWidth(hdr->rh_bits())) return 5;
    if (hdr->rh_nsamp() == 0) return 6;
  }
  int64_t traces = DztScansPerChannel(file_size, start, nchan, hdr->rh_bits(), hdr->rh_nsamp());
  *num_traces = int(traces);
  file.Close();

  if (gpr_debug) {
    std::printf("\nReadOneDztHeader: num_hdrs=%ld num_traces=%ld header_bytes=%ld\n", long(*num_hdrs),
                long(*num_traces), long(*header_bytes));
    DebugPause();
  }
  // Errors 1 to 8 have already returned; each combination of the three warnings gets its own code
  // from 9 to 15, with all three together giving 15.
  if (nsamp_flag && tag_flag && checksum_flag) return 15;
  if (tag_flag && checksum_flag) return 14;
  if (nsamp_flag && checksum_flag) return 13;
  if (nsamp_flag && tag_flag) return 12;
  if (nsamp_flag) return 11;
  if (checksum_flag) return 10;
  if (tag_flag) return 9;
  return 0;
}

// ---------------------------------------------------------------- the viewer's test
bool IsDztViewName(std::string_view filename) {
  // The extension runs from the first dot of the last path component, and only its first four
  // characters are compared: "a.dzt.bak" passes, but "a.Dzt" fails because only all-lower and
  // all-upper forms are listed.
  const size_t dot = FirstDotOfLastComponent(filename);
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = filename.substr(dot);
  if (ext.size() < 4) return false;
  for (const char* e : {".dzt", ".DZT", ".czt", ".CZT"})
    if (ext.substr(0, 4) == e) return true;
  return false;
}
