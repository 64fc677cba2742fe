/*
 * Shows the four listing colours as a live sample and changes them key by key until Q or the end
 * of input. Each round of EditColorScheme draws the sample, writes the prompt, waits for a key and
 * applies it to the caller's scheme, so the next drawing shows the change. Colours stay texts
 * throughout and become numbers in SetColorNumber at the moment of drawing. The console's current
 * window and colours are shared by all steps: the prompt is written in whatever colour the sample
 * set last.
 */
#include "lister/colors/color_editor.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "console/text_number.h"
#include "lister/settings/settings.h"

namespace lister {
namespace {

// The sample box and the prompt window below it, in screen coordinates.
constexpr int kSampleLeft = 1;
// The frame takes rows 16 and 21, which leaves rows 17 to 20 for exactly four lines: heading,
// title, rule and entry.
constexpr int kSampleTop = 16;
constexpr int kSampleRight = 80;
constexpr int kSampleBottom = 21;
constexpr int kFrameForeground = 15;
constexpr int kFrameBackground = 0;
constexpr int kPromptLeft = 1;
constexpr int kPromptTop = 22;
constexpr int kPromptRight = 80;
constexpr int kPromptBottom = 24;

// The box is 78 columns wide inside. Lines of 77 leave its last column free, and the title gets 74
// because "<1>" takes three columns before it.
constexpr int kHeadingWidth = 77;
constexpr int kTitleWidth = 74;
constexpr int kRuleLength = 77;
constexpr uint8_t kHorizontalLine = 196;
// The dots on each side of "<3>" fill out a name to this many columns.
constexpr int kDottedNameWidth = 40;

const char kHeadingColor[] = "11";
const char kMarkerColor[] = "14";

struct PresetScheme {
  int key;
  ColorNumbers scheme;
};

// The four texts stand in the order title, name, dot, date. Each number is 16 * background +
// foreground: "113" is 7 * 16 + 1, blue on light grey. Summer has the key U because S is spring.
const PresetScheme kPresets[] = {
    {'D', {"10", "11", "12", "13"}},   // default
    {'W', {"113", "11", "07", "09"}},  // winter
    {'S', {"47", "14", "02", "03"}},   // spring
    {'U', {"91", "15", "13", "09"}},   // summer
    {'F', {"111", "04", "06", "02"}},  // fall
};

int UpperCaseKey(int key) { return key >= 'a' && key <= 'z' ? key - ('a' - 'A') : key; }

// Half of the columns a name leaves of the dotted width, halves rounded up.
int DotCount(const std::string& sysop_name) {
  int length = static_cast<int>(sysop_name.size());
  // Without this return a name of 45 would give (40 - 45 + 1) / 2 = -2, which the caller's cast to
  // size_t turns into an enormous length.
  if (length >= kDottedNameWidth) return 0;
  return (kDottedNameWidth - length + 1) / 2;
}

// The last text has no line end, so the cursor waits behind the question. The window stays set
// afterwards, and the slot prompts appear in it too.
void WritePrompt() {
  console::SetWindow(kPromptLeft, kPromptTop, kPromptRight, kPromptBottom);
  console::ClearWindow();
  console::WriteLine("<#> to change, <D>efault, <W>inter, <S>pring, s<U>mmer, <F>all schemes");
  console::Write("or <Q>uit and save current colors: ");
}

}  // namespace

// Compares with capital letters, so the caller converts the key first. A match replaces all four
// slots, typed colours included.
void LoadPresetScheme(ColorNumbers& scheme, int key) {
  for (const PresetScheme& preset : kPresets) {
    if (preset.key == key) {
      scheme = preset.scheme;
      return;
    }
  }
}

void SetColorNumber(const std::string& color_text) {
  // Numbers outside 0..127 go to the console as they come; it keeps the low bits.
  int32_t n = console::TextToNumber(color_text).value;
  // 113 gives foreground 1 and background 7. 300 gives 12 and 18, of which the console keeps 2; -1
  // gives -1 and 0, and the low bits of -1 are 15.
  console::SetForeground(n % 16);
  console::SetBackground(n / 16);
}

void ShowSchemeSample(const ColorNumbers& scheme, const std::string& bbs_name,
                      const std::string& sysop_name) {
  console::DrawFramedBox(kSampleLeft, kSampleTop, kSampleRight, kSampleBottom, kFrameForeground,
                         kFrameBackground);
  SetColorNumber(kHeadingColor);
  console::WriteLine(console::CenterInWidth("--- Color Scheme Sample ---", kHeadingWidth));

  SetColorNumber(kMarkerColor);
  console::Write("<1>");
  SetColorNumber(scheme.title_color);
  // Cut to the text capacity before centring, so that a long board name cannot lengthen the line
  // without limit.
  std::string title = ("The Birthday Listings on " + bbs_name).substr(0, kTextCapacity);
  console::WriteLine(console::CenterInWidth(title, kTitleWidth));
  // Drawn in the title colour, which is still set from the line above.
  console::WriteLine(std::string(kRuleLength, static_cast<char>(kHorizontalLine)));

  std::string dots(static_cast<size_t>(DotCount(sysop_name)), '.');
  SetColorNumber(kMarkerColor);
  console::Write("   <2>");
  SetColorNumber(scheme.name_color);
  console::Write("    ");
  console::Write(sysop_name);
  SetColorNumber(scheme.dot_color);
  console::Write(dots);
  SetColorNumber(kMarkerColor);
  console::Write("<3>");
  SetColorNumber(scheme.dot_color);
  console::Write(dots);
  SetColorNumber(scheme.date_color);
  console::Write("January 01");
  // This yellow also colours the prompt that EditColorScheme writes next.
  SetColorNumber(kMarkerColor);
  // No line end: the box must not scroll.
  console::Write(" <4>");
}

void EditSchemeSlot(ColorNumbers& scheme, int key) {
  std::string* slot = nullptr;
  const char* prompt = nullptr;
  switch (key) {
    case '1':
      slot = &scheme.title_color;
      prompt = "New Title Color: ";
      break;
    case '2':
      slot = &scheme.name_color;
      prompt = "New Name Color: ";
      break;
    case '3':
      slot = &scheme.dot_color;
      prompt = "New DOT Color: ";
      break;
    case '4':
      slot = &scheme.date_color;
      prompt = "New date Color: ";
      break;
    default:
      return;
  }
  // The line read replaces the slot unchecked: a bare Enter leaves it empty, and a text that is no
  // number is kept and drawn as colour 0.
  console::Write(prompt);
  *slot = console::ReadLineInput(kColorTextCapacity);
}

void EditColorScheme(ColorNumbers& scheme, const std::string& bbs_name,
                     const std::string& sysop_name) {
  // Whatever the caller's scheme held is overwritten before the first drawing.
  LoadPresetScheme(scheme, 'D');
  for (;;) {
    ShowSchemeSample(scheme, bbs_name, sysop_name);
    WritePrompt();
    int key = console::WaitKey();
    // Moves to the window's third row, where a slot prompt then has a line to itself.
    console::LineEnd();
    // A closed input keeps the colours chosen so far, as Q does.
    if (key == console::kEndOfInput) return;
    int upper_key = UpperCaseKey(key);
    // Both calls see each key, but at most one acts: presets have letters and slots have digits. Q
    // matches neither, so it can be tested last.
    LoadPresetScheme(scheme, upper_key);
    EditSchemeSlot(scheme, key);
    if (upper_key == 'Q') return;
  }
}

}  // namespace lister
