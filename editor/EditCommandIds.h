#pragma once
// Command numbers of the album editor: its menus, its accelerators, the
// tool bar's edit buttons and the page buttons reach the editor through them.
// The one list of them: the editor and the program's windows name them here.
namespace ac {

inline constexpr int kCmdNew = 57600;
inline constexpr int kCmdClear = 57632;  // Delete: the selected object
inline constexpr int kCmdSelectAll = 57642;
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdCut = 57635;
inline constexpr int kCmdPaste = 57637;
inline constexpr int kCmdUndo = 57643;
inline constexpr int kCmdRedo = 57644;
inline constexpr int kCmdNextPane = 57680;
inline constexpr int kCmdPrevPane = 57681;
inline constexpr int kCmdPageAdd = 32784;
inline constexpr int kCmdPageDelete = 32785;
inline constexpr int kCmdTemplate = 32787;
inline constexpr int kCmdOpen = 32789;
inline constexpr int kCmdSave = 32791;
inline constexpr int kCmdOrder = 32793;
inline constexpr int kCmdPagePaste = 32806;
inline constexpr int kCmdPageCopy = 32807;
inline constexpr int kCmdPageCut = 32808;
inline constexpr int kCmdZoomIn = 32824;
inline constexpr int kCmdZoomOut = 32826;
inline constexpr int kCmdRotateLeft = 32777;
inline constexpr int kCmdRotateRight = 32778;
inline constexpr int kCmdFlipH = 32774;
inline constexpr int kCmdFlipV = 32772;
// Drawing order of clip art.
inline constexpr int kCmdBringToFront = 32821;
inline constexpr int kCmdSendToBack = 32817;
inline constexpr int kCmdBringForward = 32822;
inline constexpr int kCmdSendBackward = 32818;
// The page buttons beside the page.
inline constexpr int kCmdPreviousPage = 1105;
inline constexpr int kCmdNextPage = 1106;

}  // namespace ac
