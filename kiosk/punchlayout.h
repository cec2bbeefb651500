#pragma once

#include <wx/gdicmn.h>

/// Where each control of the punch page sits on its panel, in the order the window makes them: the window
/// is built from these and its layout test reads them, so the two cannot drift apart.
namespace punchlayout {

inline const wxRect punchBox(7, 3, 441, 409);
inline const wxRect detailsBox(17, 78, 425, 121);
inline const wxRect idField(124, 109, 121, 21);
inline const wxRect idLabel(98, 108, 23, 22);
inline const wxRect nameField(124, 142, 250, 23);
inline const wxRect deptField(124, 173, 125, 23);
inline const wxRect deptLabel(26, 170, 94, 22);
inline const wxRect dateTimeBox(17, 204, 425, 97);
inline const wxRect dateInField(93, 234, 120, 23);
inline const wxRect timeInField(93, 264, 120, 23);
inline const wxRect dateInLabel(29, 232, 60, 22);
inline const wxRect timeInLabel(29, 264, 61, 22);
inline const wxRect dateOutLabel(223, 232, 72, 22);
inline const wxRect dateOutField(297, 234, 120, 23);
inline const wxRect timeOutLabel(222, 264, 73, 22);
inline const wxRect timeOutField(297, 264, 120, 23);
inline const wxRect nameLabel(70, 139, 50, 22);
inline const wxRect statusBox(18, 307, 425, 92);
inline const wxRect statusText(24, 332, 417, 54);
inline const wxRect noteText(24, 381, 417, 16);
inline const wxRect clearButton(256, 109, 75, 25);
inline const wxRect clockBox(17, 17, 424, 52);
inline const wxRect clockLabel(25, 35, 405, 27);

}
