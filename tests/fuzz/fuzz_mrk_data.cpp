// The MRK tick-mark list reader, with the refusal of a word it names.
#include <cstdlib>

#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.mrk", data, size);
  int count = 0;
  std::vector<int> marks;
  SideFileFault fault;
  const int status = GetMrkData(path.c_str(), &count, &marks, &fault);
  // A refused word is named: the count's word on line 1, or a mark's line
  // after it with its word (empty only for a line without a mark).
  if (status == 6 && (fault.what == SideFileFault::kCount ? fault.line != 1 || fault.word.empty() : fault.line < 2))
    std::abort();
  if (status != 0) return;
  // The list's check names a mark of the list, on its line.
  MarkListFault list;
  if (CheckMarkList(marks, 100, &list) != 0 &&
      (list.index >= marks.size() || list.line != long(list.index) + 2 || list.mark != marks[list.index] ||
       MarkListFaultText("in.mrk", list).empty()))
    std::abort();
}
