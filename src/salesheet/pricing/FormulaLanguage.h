#pragma once

#include <QString>
#include <QStringList>

// The material formula language: a formula turns an item's width and height (in
// centimetres), area (in square metres) and quantity into a number. The
// variables {KOLICINA}, {POVRŠINA}, {VISINA} and {ŠIRINA} (the last two in
// metres) and the commands RANGES, UPPER and CUSTOMROUND are resolved here; the
// plain arithmetic left over goes to the host's evaluator. Nothing here depends
// on the user's regional settings: numbers are always written and read with ".".
//
// Every function raises db::Error for an invalid formula, naming what went wrong
// and where: the evaluator's message and position, or the command and its part.
namespace FormulaLanguage {

// The value of formula for one item. An empty formula is worth 0.
double ComputeFormula(const QString& formula, double width, double height, double area, double quantity);

// The text ComputeFormula hands to the evaluator: upper-cased (ASCII letters
// only), width and height in metres, the first RANGES, then the first UPPER,
// then the first CUSTOMROUND resolved, and the variables replaced.
QString ResolveFormula(const QString& formula, double width, double height, double area, double quantity);

// Each replaces the first complete occurrence of its command in text with its
// parenthesised result; a text without one is an invalid formula. The inputs are
// taken as given, so width and height are expected in metres already.
//   RANGES([key],[bound;...],[value;...])  the value of the first bound not below
//                                          the key, or the one after the last bound
//   UPPER[expression]                      the smallest whole number not below it
//   CUSTOMROUND[expression;threshold]      rounded up when its fraction reaches
//                                          the threshold, down otherwise
QString ParseRangesCommand(const QString& text, double width, double height, double area, double quantity);
QString ParseUpperCommand(const QString& text, double width, double height, double area, double quantity);
QString ParseCustRoundCommand(const QString& text, double width, double height, double area, double quantity);

// The entries of a RANGES bounds or values list. Entries are separated by ";" or
// blanks (characters 1 to 32); an entry in quotation marks keeps its blanks and
// semicolons, "" inside it stands for one quotation mark, and an unclosed one
// runs to the end of the text. A ";" at the very end adds one empty entry.
QStringList FormulaListEntries(QStringView text);

// A number as it is written into a formula: "0.0000000000000", with a minus sign
// when negative and never a thousands separator.
QString FormulaNumberText(double value);

} // namespace FormulaLanguage
