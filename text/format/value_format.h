// Numbers as text: a general formatter that writes an angle as a fraction of
// pi when it is one, and the value formatter that writes the number of a
// measurement or calculation into its text tree, with a mantissa and a
// superscripted power of ten for large numbers and the infinity sign.
//
// Numbers are formatted in the C locale whatever the process's locale and
// written with the number locale's decimal separator.
//
// A value slot is three consecutive items of a text cache, named by the
// first: the text run that holds the number, the choice of the exponent and
// infinity forms (made when first needed) and the text run of the exponent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct MarkupNode;
struct TextCache;

inline constexpr int32_t kValueSlotItems = 3;

// Value forms: whether zero shows nothing, whether +-1 shows only its sign,
// whether positive numbers get a "+".
enum ValueForm : int32_t {
  kValuePlain = 0,
  kValueSigned = 1,          // zero shows nothing; "+" for positives
  kValueSignOnly = 2,        // +-1 shows only its sign
  kValueSignedSignOnly = 3,  // both of the last and "+"
  kValueNotShown = 4,        // (the equation forms' mark for a number left out)
};

// What the exponent choice shows.
enum ValueChoice : int32_t {
  kValueChoiceNumber = 0,
  kValueChoicePowerOfTen = 1,
  kValueChoiceInfinity = 2,
};

/*
** Writes the value into buffer (size bytes, always terminated): a multiple
** k of pi/12 (within 0.001) as a reduced fraction ("2Pi/3", "-Pi/2", "Pi"),
** the pi text being string list 3 item 31 with the flag (when not empty),
** else "Pi"; any other value with three decimals (four below 0.01, five below
** 0.001; "g" when it would not fit) with trailing zeros cut, a zero right
** after the separator kept. Answers the length written.
*/
size_t FormatNumberPiFraction(char* buffer, size_t size, double value, bool piText);

/*
** The value as the value formatter writes it in plain text (no slot):
** precision -1 "%g", 0 no decimals, n n decimals; the value form's rules;
** numbers above 1000000 and infinities in the exponent form "m e x"; NaN the
** "undefined" word. Answers the length written (the buffer always terminated).
*/
size_t FormatValuePlain(char* buffer, size_t size, double value, int32_t precision, int32_t form);

/* A new text run under the parent as the slot's number run (also in *run when given); false when memory is short. */
bool AddValueTextSlot(TextCache* cache, int32_t slot, MarkupNode* parent, MarkupNode** run = nullptr);

/*
** Writes the value into the slot: precision -1 "%g", 0 "%.0f", 1-9 that
** many decimals; a negative value that rounds to zero shows as 0 (in every
** form and precision); the form's rules for zero, +-1 and "+"; magnitudes
** above 1000000 as mantissa and power of ten, infinities as the sign and
** the infinity sign, through the slot's choice (made here when first
** needed; when it cannot be made nothing is written). NaN shows the
** "undefined" word.
*/
void FormatValueText(TextCache* cache, int32_t slot, double value, int32_t precision, int32_t form);

/* Sets the slot's number run to the text (the "undefined" word) and shows the plain number. */
void SetValueSlotText(TextCache* cache, int32_t slot, std::string_view text);

/* A row holding the value formatted in form 0 (with its exponent choice when needed); null when memory is short. */
MarkupNode* NumberToTextTree(double value, int32_t precision);
