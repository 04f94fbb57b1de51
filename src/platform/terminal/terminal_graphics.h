// How the terminal display shows the picture: asked of the terminal (Auto),
// in real pixels by one of the two protocols, or as coloured half blocks.
#pragma once

namespace vimba {

enum class TerminalGraphics { Auto, Kitty, Sixel, Blocks };

}  // namespace vimba
