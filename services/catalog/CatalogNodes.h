#pragma once
// Node helpers shared by the readers of the service's catalogue files.
#include <pugixml.hpp>

#include <QString>
#include <cstdint>
#include <vector>

namespace ac::catalog {

// True for an element named name.
bool IsElement(pugi::xml_node n, const char* name);
// Every element named inner below any element named outer, in document
// order, each once (the "//outer//inner" selection).
std::vector<pugi::xml_node> SelectBelow(const pugi::xml_document* doc, const char* outer, const char* inner);
// The picture entry rules shared by the background list and the background
// download list: false when the entry does not apply to the book type;
// otherwise its warp mode and file name (the shape's suffix before the
// extension when the picture is warped to the cover).
bool ReadPictureEntry(pugi::xml_node node, int bookType, uint32_t* warpMode, QString* fileName);

}  // namespace ac::catalog
