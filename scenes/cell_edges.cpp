#include "scenes/cell_edges.h"

#include "core/geometry.h"
#include "engine/scene.h"

namespace {

// Wide enough that the cells' rounded corners (a radius of about 8 units) leave no background
// between four cells; the cells cover the rest, and only the 3-unit gaps show.
constexpr float kLineWidth = 10.0f;

}  // namespace

CellEdges::CellEdges(engine::Node& parent, core::Point origin, int z, engine::Color3B color) {
  const float half = kLineWidth / 2;
  const float length = core::kBoardExtent + kLineWidth;
  for (int i = 0; i < kLinesPerSide; ++i) {
    const float along = core::kCellPitch * static_cast<float>(i);
    auto column = engine::LayerColor::create({color.r, color.g, color.b, 255}, kLineWidth, length);
    column->setPosition(origin.x + along - half, origin.y - half);
    lines_[i] = parent.addChild(std::move(column), z);
    auto row = engine::LayerColor::create({color.r, color.g, color.b, 255}, length, kLineWidth);
    row->setPosition(origin.x - half, origin.y + along - half);
    lines_[kLinesPerSide + i] = parent.addChild(std::move(row), z);
  }
}

void CellEdges::setColor(engine::Color3B color) {
  for (engine::Node* line : lines_) line->setColor(color);
}
