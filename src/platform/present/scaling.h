// How a display scales the picture up to its place (--scaling): by whole
// numbers, sharp (to the largest 4:3 place, see present/letterbox.h), or by
// default sharp where whole numbers leave the area largely empty, whole
// numbers elsewhere.
#pragma once

namespace vimba {

enum class Scaling { Auto, Integer, Sharp };

}  // namespace vimba
