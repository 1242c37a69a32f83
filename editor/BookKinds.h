#pragma once
// The run-type bits and the cover types that the editor and the panels both
// read (the panels through IPagePanelCommands::RunType and
// IEditorQueries::CoverType): a small header of its own, so that the panels'
// command interfaces do not bring in the editor's state. The cover types
// (kCoverSoft, kCoverLeather, kCoverHard) are the cover catalogue's.
#include "services/catalog/CoverCatalogue.h"

#include <cstdint>

namespace ac {

// Run-type bits of a start on its own and of a start by the service (with
// its run parameters): they choose the start's book and its failure text.
inline constexpr std::uint32_t kRunTypeStandAlone = 1;
inline constexpr std::uint32_t kRunTypeWithParams = 2;
// Run-type bit of a start for one cover order (-pcid): the page count comes
// from the parameters, and pages are not built or counted from the list.
inline constexpr std::uint32_t kRunTypePcid = 8;

}  // namespace ac
