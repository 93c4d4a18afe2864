/*
 * Turns the XML text of a sprite-frame property list into a FrameList. Dictionaries are first read
 * into ordered key and node pairs, then typed readers pick values out of them, and geometry
 * strings such as "{3,4}" go through the public parsers at the end. The format and the texture
 * size have to be known before the frames, because they decide which keys are read and what bounds
 * apply. A fault at any depth throws, and parseFrameList drops the whole list, including frames
 * already read.
 */
#include "engine/detail/plist.h"

#include <pugixml.hpp>

#include <set>

#include "engine/detail/text_fields.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "plist";

// Thrown inside this file only; parseFrameList turns it into a log line and no result.
struct PlistError {
  // Carries no file name, since the readers below are not given one; parseFrameList puts it in
  // front when logging.
  std::string message;
};

// Being noreturn, it lets a function that returns a value, such as boolValue, end in a call to it.
[[noreturn]] void fail(std::string message) { throw PlistError{std::move(message)}; }

// 'key', for messages. Built by appending: GCC 12 warns falsely (-Wrestrict) on "'" + string.
std::string quoted(std::string_view key) {
  std::string out(1, '\'');
  out.append(key);
  out += '\'';
  return out;
}

// The entries of a <dict> in file order: every <key> followed by exactly one value element.
using Dict = std::vector<std::pair<std::string, pugi::xml_node>>;

// A null node has an empty name, so an empty <plist> is refused here too.
Dict readDict(pugi::xml_node dict, std::string_view what) {
  if (std::string_view(dict.name()) != "dict") fail(std::string(what) + " is not a dict");
  Dict entries;
  // The views point at text held by the XML document, which outlives this call.
  std::set<std::string_view> seen;
  for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling()) {
    if (key.type() != pugi::node_element) continue;
    if (std::string_view(key.name()) != "key")
      fail("expected <key> in " + std::string(what) + ", found <" + key.name() + ">");
    // Text and comments between the key and its value are skipped. Meeting another <key> first
    // means the value was left out.
    pugi::xml_node value = key.next_sibling();
    while (value && value.type() != pugi::node_element) value = value.next_sibling();
    if (!value || std::string_view(value.name()) == "key")
      fail("key '" + std::string(key.child_value()) + "' in " + std::string(what) + " has no value");
    if (!seen.insert(key.child_value()).second)
      fail("key '" + std::string(key.child_value()) + "' twice in " + std::string(what));
    entries.emplace_back(key.child_value(), value);
    // The loop's own step then moves past the value to the next key.
    key = value;
  }
  return entries;
}

// The pointer leads into the given Dict and is good only while that Dict lives; null means the key
// is absent.
const pugi::xml_node* find(const Dict& dict, std::string_view key) {
  for (const auto& [k, v] : dict)
    if (k == key) return &v;
  return nullptr;
}

std::string_view stringValue(pugi::xml_node node, std::string_view key) {
  if (std::string_view(node.name()) != "string") fail(quoted(key) + " is not a string");
  return node.child_value();
}

bool boolValue(pugi::xml_node node, std::string_view key) {
  const std::string_view name = node.name();
  if (name == "true") return true;
  if (name == "false") return false;
  fail(quoted(key) + " is not true or false");
}

int intValue(pugi::xml_node node, std::string_view key) {
  // A wrong element type and unreadable digits both end as nullopt, so they share one message.
  auto v = std::string_view(node.name()) == "integer" ? parse::toInt(node.child_value()) : std::nullopt;
  if (!v) fail(quoted(key) + " is not an integer");
  return *v;
}

// Reads a required entry: an absent key, an element that is not a string and text the parser
// refuses all fail, the first and last naming the frame.
template <class T>
T geometry(const Dict& dict, const char* key, std::optional<T> (*parser)(std::string_view), const std::string& frame) {
  const pugi::xml_node* node = find(dict, key);
  if (!node) fail("frame '" + frame + "' has no '" + key + "'");
  auto v = parser(stringValue(*node, key));
  if (!v) fail("frame '" + frame + "' has a malformed '" + key + "'");
  return *v;
}

// The fallback covers an absent key only; one that is present but malformed still fails the file.
template <class T>
T geometryOr(const Dict& dict, const char* key, std::optional<T> (*parser)(std::string_view), const std::string& frame,
             T fallback) {
  return find(dict, key) ? geometry(dict, key, parser, frame) : fallback;
}

bool boolOr(const Dict& dict, const char* key, bool fallback) {
  const pugi::xml_node* node = find(dict, key);
  return node ? boolValue(*node, key) : fallback;
}

// Where the trimmed image sits inside the original when the file does not say: its centre is
// `offset` (y up) away from the original's centre.
Rect colorRectFromOffset(const FrameDef& f) {
  // The offset's y is subtracted because it counts up while the result is measured from the top. A
  // 60x40 image in a 100x80 original with offset (5,10) gives x = 20 + 5 = 25 and y = 20 - 10 =
  // 10.
  return {(f.sourceSize.width - f.rect.size.width) / 2 + f.offset.x,
          (f.sourceSize.height - f.rect.size.height) / 2 - f.offset.y, f.rect.size.width, f.rect.size.height};
}

FrameDef readFrame(const std::string& name, pugi::xml_node node, int format) {
  const auto dict = readDict(node, "frame '" + name + "'");
  FrameDef f;
  f.name = name;
  if (format == 3) {
    f.rect = geometry<Rect>(dict, "textureRect", parsePlistRect, name);
    // spriteSize, when present, is the size to draw; it normally repeats the rect's size.
    f.rect.size = geometryOr<Size>(dict, "spriteSize", parsePlistSize, name, f.rect.size);
    f.rotated = boolOr(dict, "textureRotated", false);
    f.offset = geometryOr<Vec2>(dict, "spriteOffset", parsePlistPoint, name, Vec2{});
    // The fallback is the size after any spriteSize has replaced it, so this must follow that
    // step; colorRectFromOffset in turn needs rect, offset and sourceSize all set.
    f.sourceSize = geometryOr<Size>(dict, "spriteSourceSize", parsePlistSize, name, f.rect.size);
    f.sourceColorRect = colorRectFromOffset(f);
    if (const pugi::xml_node* aliases = find(dict, "aliases")) {
      if (std::string_view(aliases->name()) != "array") fail("frame '" + name + "' has 'aliases' that is not an array");
      for (pugi::xml_node a = aliases->first_child(); a; a = a.next_sibling())
        if (a.type() == pugi::node_element) f.aliases.emplace_back(stringValue(a, "aliases"));
    }
  } else {
    // Formats 1 and 2 share these keys, and aliases are not read for them.
    f.rect = geometry<Rect>(dict, "frame", parsePlistRect, name);
    f.rotated = boolOr(dict, "rotated", false);
    f.offset = geometryOr<Vec2>(dict, "offset", parsePlistPoint, name, Vec2{});
    f.sourceSize = geometryOr<Size>(dict, "sourceSize", parsePlistSize, name, f.rect.size);
    f.sourceColorRect = find(dict, "sourceColorRect") ? geometry<Rect>(dict, "sourceColorRect", parsePlistRect, name)
                                                      : colorRectFromOffset(f);
  }
  return f;
}

// A frame must lie inside the texture when its size is known: drawing past the edge would
// hand texture coordinates outside [0, 1] to the renderer.
void checkInsideTexture(const FrameDef& f, Size texture) {
  // A width or height of zero counts as unknown, and the frame is accepted unchecked.
  if (texture.width <= 0 || texture.height <= 0) return;
  // The rect keeps the upright size, so a rotated 30x50 frame covers 50 across and 30 down in the
  // texture.
  const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
  const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
  if (f.rect.origin.x < 0 || f.rect.origin.y < 0 || f.rect.origin.x + w > texture.width ||
      f.rect.origin.y + h > texture.height)
    fail("frame '" + f.name + "' lies outside the texture");
}

// The nodes are handles into doc, so neither they nor a Dict holding them may leave this function.
FrameList readFrameList(std::string_view xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) fail(std::string("not well-formed XML: ") + parsed.description());
  pugi::xml_node plist = doc.child("plist");
  if (!plist) fail("no <plist> element");
  pugi::xml_node rootNode = plist.first_child();
  while (rootNode && rootNode.type() != pugi::node_element) rootNode = rootNode.next_sibling();
  const auto root = readDict(rootNode, "the top level");

  FrameList list;
  const pugi::xml_node* metaNode = find(root, "metadata");
  // Without metadata this stays empty, so the lookups below find nothing: the format is worked out
  // from the frames and the texture size stays unset.
  Dict meta;
  if (metaNode) meta = readDict(*metaNode, "metadata");
  const pugi::xml_node* framesNode = find(root, "frames");
  if (!framesNode) fail("no 'frames'");

  if (const pugi::xml_node* format = find(meta, "format")) {
    list.format = intValue(*format, "format");
  } else {
    // Old writers left the format out; the keys of the first frame tell it.
    list.format = 2;
    // Only the first <dict> is examined, then the loop ends; with no frames at all the format
    // stays 2.
    for (pugi::xml_node n = framesNode->first_child(); n; n = n.next_sibling()) {
      if (std::string_view(n.name()) != "dict") continue;
      for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling())
        if (std::string_view(k.child_value()) == "textureRect") list.format = 3;
      break;
    }
  }
  if (list.format < 1 || list.format > 3) fail("unsupported frame list format " + std::to_string(list.format));

  // The order is the preference: realTextureFileName is looked at only when textureFileName is
  // absent.
  for (const char* key : {"textureFileName", "realTextureFileName"}) {
    if (const pugi::xml_node* name = find(meta, key)) {
      list.textureFileName = stringValue(*name, key);
      break;
    }
  }
  // The name comes from the file's contents, so it is checked before a caller can use it as a
  // path. An empty name passes as no name given.
  if (!list.textureFileName.empty() && !parse::isSafeRelativeName(list.textureFileName))
    fail("texture file name '" + list.textureFileName + "' leaves the atlas's folder");
  // Read ahead of the frames, since checkInsideTexture compares them with this size.
  if (const pugi::xml_node* size = find(meta, "size")) {
    auto s = parsePlistSize(stringValue(*size, "size"));
    if (!s) fail("malformed texture 'size'");
    list.textureSize = *s;
  }

  for (const auto& [name, node] : readDict(*framesNode, "frames")) {
    list.frames.push_back(readFrame(name, node, list.format));
    checkInsideTexture(list.frames.back(), list.textureSize);
  }
  return list;
}

// "{a,b}" → the two parts between the braces.
std::optional<std::pair<float, float>> pair(std::string_view text) {
  // The length test comes first because front() and back() need a non-empty view. "{3,-4}" gives 3
  // and -4, while "{3}" and "{1,2,3}" are refused for their number of parts.
  text = parse::trim(text);
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::nullopt;
  auto parts = parse::splitCommas(text.substr(1, text.size() - 2));
  if (parts.size() != 2) return std::nullopt;
  auto a = parse::toFloat(parts[0]);
  auto b = parse::toFloat(parts[1]);
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

}  // namespace

std::optional<Vec2> parsePlistPoint(std::string_view text) {
  auto p = pair(text);
  if (!p) return std::nullopt;
  return Vec2{p->first, p->second};
}

std::optional<Size> parsePlistSize(std::string_view text) {
  auto p = pair(text);
  // Unlike a point, a size may not be negative; zero is allowed.
  if (!p || p->first < 0 || p->second < 0) return std::nullopt;
  return Size{p->first, p->second};
}

std::optional<Rect> parsePlistRect(std::string_view text) {
  text = parse::trim(text);
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::nullopt;
  std::string_view inner = text.substr(1, text.size() - 2);
  // The first closing brace ends the origin. For "{{2,4},{30,50}}" inner is "{2,4},{30,50}" and
  // close is 4, so the origin is read from "{2,4}" and the size from what follows the comma,
  // "{30,50}".
  const size_t close = inner.find('}');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = parse::trim(inner.substr(close + 1));
  if (rest.empty() || rest.front() != ',') return std::nullopt;
  auto origin = parsePlistPoint(inner.substr(0, close + 1));
  auto size = parsePlistSize(rest.substr(1));
  if (!origin || !size) return std::nullopt;
  return Rect{origin->x, origin->y, size->width, size->height};
}

std::optional<FrameList> parseFrameList(std::string_view xml, const std::string& fileName) {
  try {
    // Other exceptions, such as a failed allocation, pass through to the caller.
    return readFrameList(xml);
  } catch (const PlistError& e) {
    log(kLogTag, fileName + ": " + e.message);
    return std::nullopt;
  }
}

}  // namespace engine
