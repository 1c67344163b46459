#pragma once

namespace platform {

// The decimal separator of the user's number format, as the locale the
// environment names (LC_ALL, LC_NUMERIC, LANG) gives it: "," in German, "."
// in English or when the locale is unknown.
char DecimalSeparator();

} // namespace platform
