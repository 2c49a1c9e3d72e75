// The manual page's and the bash completion's parts that come from the option table, written at the build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"

namespace trevik::cli {

/// The line of the manual page's template that the OPTIONS entries replace.
inline constexpr std::string_view kManualOptionsMark = ".\\\" @options";
/// The marks of the completion's template: the arms of the case on the word
/// before the cursor (one per kind of value), the long options, the short ones.
inline constexpr std::string_view kCompletionValueCasesMark = "@VALUE_CASES@";
inline constexpr std::string_view kCompletionLongMark = "@LONG_OPTIONS@";
inline constexpr std::string_view kCompletionShortMark = "@SHORT_OPTIONS@";

/// A text made from a template, or why it could not be.
struct WrittenPage {
  std::string text;
  std::string error;  ///< empty when `text` is the page
};

/// The head of an option's manual entry, the line after ".TP", in roff:
/// "\fB\-b\fR, \fB\-\-base\fR \fIPATH\fR".
std::string ManualHead(const OptionInfo& option);

/// The manual page: `page` (roff) with its line kManualOptionsMark replaced
/// by one entry per option of `options`, in their order: ".TP", the head,
/// then the body that `bodies` holds for it, else its --help lines as roff.
/// `bodies` is roff in blocks, each led by a line ".\" --NAME" and running to
/// the next such line; lines before the first block are comments. Fails,
/// naming what is wrong, when the page has not the mark exactly once, a
/// block names no option of `options` or one twice.
WrittenPage ManualPage(std::string_view page, std::string_view bodies, const std::vector<OptionInfo>& options);

/// The bash completion: `script` with its three marks (each there exactly
/// once, else it fails) replaced: the arms of `case $prev in` for the
/// options that take a value, by their long forms and their short ones at
/// the end of a group of short flags, one arm per kind of value (a path
/// completes files, standard output offers "-", free text and a number
/// offer nothing); the long options; the short ones, in their order.
WrittenPage CompletionScript(std::string_view script, const std::vector<OptionInfo>& options);

} // namespace trevik::cli
