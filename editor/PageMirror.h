#pragma once
// Rearranging the current spread, without widgets: mirroring puts every
// object at its reflected place about the spread's centre line (pictures are
// not flipped), exchanging swaps the left and right halves. Both also swap
// the two backgrounds and record one undo group, so one undo restores all.
// Words being typed in place are ended first, as an edit of their own, so
// that their text moves with the rest. Inside covers are left alone.
namespace ac {

class EditorState;

// The page tool's buttons.
inline constexpr int kCmdExchangePage = 1197;
inline constexpr int kCmdReversePage = 1198;

// Mirrors the current page; false when nothing was done.
bool ReversePage(EditorState& editor);
// Exchanges the halves of the current page; false when nothing was done.
bool ExchangePage(EditorState& editor);

}  // namespace ac
