// Cutting a long text into blocks the translation service accepts.
//
// A block holds at most `max_code_points` code points. When the text is longer
// than that, each block ends at a line break: at the last blank line (the end
// of a cue) in the second half of its window if there is one, else at the
// last line break in the window. A line longer than the window is cut at its
// last space or tab, or at the window's end if it has none. When the window
// ends inside such a line that began in it, the block runs into that line up
// to its last space or tab in the window rather than stopping at the line
// break before it: the line has to be cut inside anyway, and stopping early
// would cost one request more for every such line. The line feeds,
// spaces or tabs at a cut are not part of any block: they are kept as that
// block's separator, so the translations joined with the separators rebuild
// the text's layout exactly.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tradutor {

inline constexpr std::size_t kBlockSize = 5000;

struct Block {
  std::string_view text;       // what is sent to the service; never empty
                               // unless the whole text is
  std::string_view separator;  // what follows it in the source, not sent
};

// The blocks of `texto` (valid UTF-8), in order. Their texts and separators,
// concatenated, are `texto`. A text of at most `max_code_points` code points is
// one block with an empty separator. The views point into `texto`.
std::vector<Block> cut_into_blocks(std::string_view texto,
                                   std::size_t max_code_points = kBlockSize);

}  // namespace tradutor
