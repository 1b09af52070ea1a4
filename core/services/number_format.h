// The number locale and value-range texts. Numbers in documents, the
// preferences and exported pages are always written in the C locale ("."
// as the decimal point), whatever locale the process was started under.
#pragma once

#include <cstddef>

/*
** Sets the C library's numeric locale to "C" (the window system may have
** switched it to the user's locale), takes "." as the decimal separator of
** number entry, and then creates the menu builder's list (InitMenuBuilder
** of the platform). Returns the menu builder's success; start-up treats a
** failure as an initialisation failure.
*/
bool InitNumberLocale();

/* The decimal separator of number entry ("." until InitNumberLocale runs, and after it). */
char NumberDecimalSeparator();

/*
** Writes the text of a value range into buffer (size bytes, terminated,
** cut to fit): each number with 1 decimal when it is at least 1, 2 when at
** least 0.1, 3 when at least 0.01, else 4 (negative numbers 4, zero 1).
** When high - low >= 0.0001 the text is low, the range separator, high;
** otherwise low alone, or an empty text when low is 0. A number that is not
** finite is written as the "undefined" word. Returns the length written.
*/
size_t FormatValueRange(double low, double high, char* buffer, size_t size);
