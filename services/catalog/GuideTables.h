#pragma once
// Rows of the spine and cover guide tables, one of each per book type of the catalogue.
// The guide-file reader fills a CGuideTables; the application keeps its own
// copy (taking the spine rows over from the reader's) and publishes it with
// SetAppGuideTables, from which the book geometry helpers read.
#include "services/catalog/BookCatalogue.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kGuideBookTypes = ac::kBookTypeCount;

// One spine entry of a hard cover: the spine width for books of up to
// m_dwPage pages.
struct ST_GUIDE_SPINE {
  std::uint32_t m_dwPage = 0;   // "cnt"
  float m_fSpine = 0.0f;        // "size": spine width, mm
  float m_fSpineSecond = 0.0f;  // "seneka": second spine value (kept, not used for the width)
  QString m_strColor;           // "color"
};

// Cover-guide row of one book type.
struct ST_GUIDE_COVER {
  float m_fTop = 0.0f;
  float m_fBottom = 0.0f;
  std::array<int, 4> m_nDimension{};
  float m_fAvr = 0.0f;    // spine growth per page, mm
  float m_fSpace = 0.0f;  // fixed spine allowance, mm
  float m_fAdjustMin = 0.0f;
  float m_fAdjustMax = 0.0f;  // maximum adjustment, mm
  QString m_strColor;         // "r,g,b"
};

// Hard-cover row of one book type.
struct ST_GUIDE_HARDCOVER {
  float m_fTop = 0.0f;
  float m_fBottom = 0.0f;
  std::array<int, 4> m_nDimension{};
  std::array<float, 4> m_fGuideLine{};  // mm: left, top, right and bottom bleed of the front cover spread
  std::vector<ST_GUIDE_SPINE> m_lstSpine;  // spine rows in file order
  int m_nWidth = 0;   // "Size", first value
  int m_nHeight = 0;  // "Size", second value
};

struct CGuideTables {
  std::array<ST_GUIDE_COVER, kGuideBookTypes> m_Cover{};
  std::array<ST_GUIDE_HARDCOVER, kGuideBookTypes> m_HardCover{};

  const ST_GUIDE_COVER* Cover(int bookType) const {
    return ac::IsBookType(bookType) ? &m_Cover[std::size_t(bookType)] : nullptr;
  }
  const ST_GUIDE_HARDCOVER* HardCover(int bookType) const {
    return ac::IsBookType(bookType) ? &m_HardCover[std::size_t(bookType)] : nullptr;
  }
};

// The application's tables (null until the application has loaded them).
// Set once at start-up on the GUI thread, read-only afterwards.
const CGuideTables* AppGuideTables();
void SetAppGuideTables(const CGuideTables* tables);
