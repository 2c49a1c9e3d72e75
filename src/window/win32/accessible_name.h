// A control's answer to a screen reader that asks for it: the system's own accessible object, named as the form's table names it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace trevik::window::win32 {

/// The answer of `control` to WM_GETOBJECT for its client area (`objectId`
/// OBJID_CLIENT; `wParam` as the message gave it): the system's standard
/// accessible object of the control, which says everything as it does for
/// any control of its class (value, state, children, place, actions),
/// except that its name is what `name` gives at each question and, when
/// `role` is not 0, its role is that MSAA role. 0 for any other object, or
/// when the system gives no standard object (the caller then lets the
/// control answer as it would have): never an error.
LRESULT AnswerNamed(HWND control, WPARAM wParam, LPARAM objectId, std::function<std::wstring()> name, LONG role = 0);

} // namespace trevik::window::win32
