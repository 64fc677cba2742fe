/*
 * Hands each write's result to dos::OrFail with the file's name, so callers get no status to
 * check, and turns colour numbers into the parameter text that WriteAnsi puts into a sequence.
 */
#include "lister/listings/listing_file.h"

#include "console/ansi.h"
#include "dos/dos_error.h"

namespace lister {

void WriteAnsi(dos::TextWriter& file, const std::string& parameters) {
  WriteListingText(file, console::AnsiSequence(parameters));
}

void WriteListingText(dos::TextWriter& file, std::string_view text) {
  dos::OrFail(file.Write(text), "write", file.name());
}

void WriteListingLine(dos::TextWriter& file, std::string_view text) {
  dos::OrFail(file.WriteLine(text), "write", file.name());
}

std::string FixedColorParameters(std::string_view color_number) {
  return console::ColorToAnsi(color_number).value_or(std::string());
}

}  // namespace lister
