#pragma once

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// The texts that the labels, push buttons, check boxes and radio buttons of
// `form` show only in part, measured in the font each one really draws with
// (the object name, a colon and the text), so a test names what is cut off.
// A label counts as far as its parent shows it.
std::vector<std::string> ClippedTexts(const QWidget* form);

} // namespace testsupport
