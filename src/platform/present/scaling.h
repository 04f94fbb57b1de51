// How a display scales the picture up to its place (--scaling): by whole
// numbers, sharp (to the largest 4:3 place, see present/letterbox.h), or as
// the display sees fit (sharp where the picture fills a screen that whole
// numbers leave largely empty, whole numbers elsewhere).
#pragma once

namespace vimba {

enum class Scaling { Auto, Integer, Sharp };

}  // namespace vimba
