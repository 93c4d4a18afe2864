#pragma once
// Reader of the XML property-list frame lists that describe the frames packed into an atlas
// texture (formats 1 and 2 with `frame`/`offset`/`sourceSize` keys, format 3 with
// `textureRect`/`spriteOffset`/`spriteSourceSize` keys).
//
// A malformed file is logged with its name and gives no result at all, never a partial list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

struct FrameDef {
  std::string name;
  // Position in the texture in pixels from its top-left corner, and the frame's size as it is
  // drawn. A rotated frame is stored turned 90° clockwise, so it covers rect.size.height ×
  // rect.size.width pixels of the texture from that position.
  Rect rect;
  bool rotated = false;
  Vec2 offset;                       // centre of the trimmed image from the centre of the original, y up
  Size sourceSize;                   // the original, untrimmed size
  Rect sourceColorRect;              // the trimmed image inside the original, from its top-left, y down
  std::vector<std::string> aliases;  // further names of the same frame (format 3)
};

struct FrameList {
  int format = 0;
  std::string textureFileName;   // from the metadata; empty when the file names none
  Size textureSize;              // from the metadata; zero when the file does not say
  std::vector<FrameDef> frames;  // in the order of the file
};

// `fileName` only names the file in log lines.
std::optional<FrameList> parseFrameList(std::string_view xml, const std::string& fileName);

// The property-list geometry strings, parsed strictly: "{x,y}" and "{{x,y},{w,h}}" with finite
// numbers, blanks allowed around them and nothing else.
std::optional<Vec2> parsePlistPoint(std::string_view text);
std::optional<Size> parsePlistSize(std::string_view text);  // also refuses negative sizes
std::optional<Rect> parsePlistRect(std::string_view text);  // also refuses negative sizes

}  // namespace engine
