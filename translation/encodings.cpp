#include "translation/encodings.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tradutor {
namespace {

// The detector's answers, mapped as browsers map them. ISO-8859-1 (which
// the detector also answers for plain ASCII) is decoded as windows-1252,
// its superset, and ISO-8859-9 as windows-1254, as the standard says. GBK
// text is gb18030 text. Not taken: UTF-32 aside, what the standard does not
// list (IBM420/IBM424, ISO-2022-CN, ISO-2022-KR), and ISO-2022-JP, whose
// text is all ASCII bytes and so is read as UTF-8 before anything is
// detected. UTF-32 is not in the standard; it is read by its byte-order mark
// or its pattern of NUL bytes, as UTF-16 is.
constexpr Encoding kEncodings[] = {
    {"UTF-8", "UTF-8", "UTF-8"},
    {"UTF-16LE", "UTF-16LE", "UTF-16LE"},
    {"UTF-16BE", "UTF-16BE", "UTF-16BE"},
    {"UTF-32LE", "UTF-32LE", "UTF-32LE"},
    {"UTF-32BE", "UTF-32BE", "UTF-32BE"},
    {"ISO-8859-1", "windows-1252", "ibm-5348_P100-1997"},
    {"windows-1252", "windows-1252", "ibm-5348_P100-1997"},
    {"ISO-8859-2", "ISO-8859-2", "ibm-912_P100-1995"},
    {"windows-1250", "windows-1250", "ibm-5346_P100-1998"},
    {"ISO-8859-5", "ISO-8859-5", "ibm-915_P100-1995"},
    {"windows-1251", "windows-1251", "ibm-5347_P100-1998"},
    {"KOI8-R", "KOI8-R", "ibm-878_P100-1996"},
    {"ISO-8859-6", "ISO-8859-6", "ibm-1089_P100-1995"},
    {"windows-1256", "windows-1256", "ibm-9448_X100-2005"},
    {"ISO-8859-7", "ISO-8859-7", "ibm-9005_X110-2007"},
    {"windows-1253", "windows-1253", "ibm-5349_P100-1998"},
    {"ISO-8859-8", "ISO-8859-8", "ibm-5012_P100-1999"},
    {"ISO-8859-8-I", "ISO-8859-8-I", "ibm-5012_P100-1999"},
    {"windows-1255", "windows-1255", "ibm-9447_P100-2002"},
    {"ISO-8859-9", "windows-1254", "ibm-5350_P100-1998"},
    {"windows-1254", "windows-1254", "ibm-5350_P100-1998"},
    {"Shift_JIS", "Shift_JIS", "ibm-943_P15A-2003"},
    {"EUC-JP", "EUC-JP", "euc-jp-2007"},
    {"GB18030", "gb18030", "gb18030"},
    // The standard's EUC-KR is Windows' code page 949, its superset.
    {"EUC-KR", "EUC-KR", "windows-949-2000"},
    {"Big5", "Big5", "windows-950-2000"},
};

}  // namespace

std::span<const Encoding> known_encodings() { return kEncodings; }

const Encoding* encoding_for_answer(std::string_view detector_answer) {
  const auto found =
      std::find_if(std::begin(kEncodings), std::end(kEncodings),
                   [&](const Encoding& row) { return row.detector_answer == detector_answer; });
  return found == std::end(kEncodings) ? nullptr : &*found;
}

const Encoding& utf8_encoding() { return unicode_encoding("UTF-8"); }

const Encoding& unicode_encoding(std::string_view detector_answer) {
  const Encoding* found = encoding_for_answer(detector_answer);
  if (found == nullptr || !detector_answer.starts_with("UTF-")) {
    throw std::logic_error("not a Unicode encoding: " + std::string(detector_answer));
  }
  return *found;
}

bool is_utf16_or_utf32(const Encoding& encoding) {
  return encoding.converter.starts_with("UTF-16") || encoding.converter.starts_with("UTF-32");
}

}  // namespace tradutor
