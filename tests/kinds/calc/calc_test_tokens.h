// Calculator tokens written as text for tests: digits, ".", "(", ")", "pi",
// "e", "x" (the variable), "+ - * / ^", "~" (the unary minus token), the
// built-in functions by name followed by "(" (the function token opens its
// bracket), "m0".."m9" (value references), "f0(".."f9(" (calls), and the
// unit suffixes "rad", "deg", "px", "cm", "in". Blanks are skipped.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kinds/calc/calc_tokens.h"

inline std::vector<CalcToken> Tokens(std::string_view text) {
  static const char* const kFunctions[] = {"sin", "cos", "tan", "Arcsin", "Arccos", "Arctan", "abs",
                                           "sqrt", "ln", "log", "sgn", "round", "trunc"};
  struct Word {
    const char* text;
    CalcToken token;
  };
  static const Word kWords[] = {{"pi", kTokenPi}, {"rad", 0x100}, {"deg", 0x101}, {"px", 0x200},
                                {"cm", 0x201},    {"in", 0x202}};
  std::vector<CalcToken> out;
  size_t i = 0;
  auto starts = [&](std::string_view w) { return text.substr(i, w.size()) == w; };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    bool matched = false;
    for (int n = 0; n < kBuiltinFunctionCount && !matched; ++n) {
      const std::string word = std::string(kFunctions[n]) + "(";
      if (starts(word)) {
        out.push_back(FunctionToken(n));
        i += word.size();
        matched = true;
      }
    }
    for (const Word& w : kWords) {
      if (!matched && starts(w.text)) {
        out.push_back(w.token);
        i += std::string_view(w.text).size();
        matched = true;
      }
    }
    if (matched) continue;
    if (c >= '0' && c <= '9') {
      out.push_back(static_cast<CalcToken>(c - '0'));
    } else if (c == '.') {
      out.push_back(kTokenPoint);
    } else if (c == '(') {
      out.push_back(kTokenOpen);
    } else if (c == ')') {
      out.push_back(kTokenClose);
    } else if (c == 'e') {
      out.push_back(kTokenE);
    } else if (c == 'x') {
      out.push_back(kTokenVariable);
    } else if (c == '~') {
      out.push_back(OperatorToken(kOpNegate));
    } else if (c == 'm' && i + 1 < text.size()) {
      out.push_back(ValueToken(text[++i] - '0'));
    } else if (c == 'f' && i + 2 < text.size() && text[i + 2] == '(') {
      out.push_back(CallToken(text[i + 1] - '0'));
      i += 2;
    } else {
      const std::string_view ops = "+-*/^";
      const size_t at = ops.find(c);
      if (at == std::string_view::npos) {
        ADD_FAILURE() << "no token for '" << c << "' in " << text;
        return out;
      }
      out.push_back(OperatorToken(static_cast<int32_t>(at)));
    }
    ++i;
  }
  return out;
}

/* A definition over the tokens (the vector keeps the memory; capacity is its size). */
inline CalcDefinition DefinitionOf(std::vector<CalcToken>& tokens, int32_t form = kFormPlain) {
  return CalcDefinition{form, static_cast<int32_t>(tokens.size()), tokens.data(),
                        static_cast<int32_t>(tokens.size())};
}
