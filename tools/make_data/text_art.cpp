// Sprites read from their text pixel art.
#include "tools/make_data/text_art.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace vostek::data {
namespace {

// Parses a line-based art file into sprites of palette indices. A legend maps characters to
// colours, a sprite block turns rows of those characters into pixels, and a copy derives a new
// sprite from an earlier one in the same file. The current legend and the characters behind each
// sprite are carried from command to command, so order matters: a legend must come before the art
// that uses it, and a source before its copies. Finished sprites go straight into the caller's
// set, so those read before an error remain there.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  // Text of blanks alone has no first character to keep, and substr would throw on npos.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string WithoutComment(std::string s) {
  if (const auto hash = s.find('#'); hash != std::string::npos) s.erase(hash);
  return Trim(s);
}

}  // namespace

void LoadTextArt(const std::filesystem::path& file, const PaletteTable& palette, SpriteSet& sprites) {
  std::ifstream in(file);
  if (!in) throw ArtError{"cannot read " + file.string()};
  std::map<char, int> legend;
  // Which legend character drew each pixel, so that "copy ... recolour" can swap them.
  std::map<std::string, std::vector<char>, std::less<>> characters;
  int lineNumber = 0;
  std::string line;
  auto fail = [&](const std::string& what) {
    throw ArtError{file.string() + ":" + std::to_string(lineNumber) + ": " + what};
  };
  // Lines are read and counted here alone, so errors inside nested blocks still report the right
  // line.
  auto nextLine = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    ++lineNumber;
    return true;
  };
  while (nextLine()) {
    std::istringstream words(WithoutComment(line));
    std::string command;
    if (!(words >> command)) continue;
    if (command == "legend") {
      for (;;) {
        if (!nextLine()) fail("legend without end");
        std::istringstream entry(WithoutComment(line));
        std::string ch, colour;
        if (!(entry >> ch)) continue;
        if (ch == "end") break;
        if (ch.size() != 1 || !(entry >> colour)) fail("expected: CHARACTER COLOUR-NAME");
        // Index knows only the colour's name, so its error is raised again with the file and line.
        try {
          // A repeated character takes the new colour from here on; sprites already drawn keep
          // their indices.
          legend[ch[0]] = palette.Index(colour);
        } catch (const ArtError& e) {
          fail(e.message);
        }
      }
    } else if (command == "sprite") {
      std::string name;
      if (!(words >> name)) fail("expected: sprite NAME");
      if (sprites.contains(name)) fail("sprite " + name + " defined twice");
      std::vector<std::string> rows;
      for (;;) {
        if (!nextLine()) fail("sprite " + name + " without end");
        // Rows are only trimmed, so a # here counts as a pixel character instead of starting a
        // comment.
        const std::string row = Trim(line);
        if (row == "end") break;
        if (row.empty()) fail("empty pixel row in " + name);
        // The first row sets the width, and the pixel loop below depends on every row matching it.
        if (!rows.empty() && row.size() != rows.front().size()) {
          fail("row of " + std::to_string(row.size()) + " pixels in " + name + ", expected " +
               std::to_string(rows.front().size()));
        }
        rows.push_back(row);
      }
      if (rows.empty()) fail("sprite " + name + " has no rows");
      Sprite s(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
      std::vector<char> chars;
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
          const auto it = legend.find(c);
          if (it == legend.end()) fail(std::string("character '") + c + "' of " + name + " is not in the legend");
          s.At(x, y) = static_cast<std::uint8_t>(it->second);
          // Characters are added row by row, matching the y * width + x indexing that copy uses.
          chars.push_back(c);
        }
      }
      characters[name] = std::move(chars);
      sprites[name] = std::move(s);
    } else if (command == "copy") {
      std::string name, from, source;
      if (!(words >> name >> from >> source) || from != "from") fail("expected: copy NAME from OTHER ...");
      const auto original = characters.find(source);
      if (original == characters.end()) fail("copy of unknown sprite " + source);
      const Sprite& src = sprites.at(source);
      bool mirror = false;
      std::map<char, char> swaps;
      std::string option;
      while (words >> option) {
        if (option == "mirror") {
          mirror = true;
        } else if (option == "recolour") {
          std::string pair;
          // The pairs take the rest of the line, so mirror has to stand before recolour; after it,
          // the word would be rejected as a pair.
          while (words >> pair) {
            if (pair.size() != 3 || pair[1] != ':') fail("expected recolour pairs A:B");
            swaps[pair[0]] = pair[2];
          }
        } else {
          fail("unknown copy option " + option);
        }
      }
      Sprite s(src.width, src.height);
      std::vector<char> chars(original->second.size());
      for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
          // In a sprite 5 wide, a mirrored x = 0 reads column 4.
          const int sx = mirror ? src.width - 1 - x : x;
          char c = original->second[static_cast<std::size_t>(y * src.width + sx)];
          // Each source character is swapped once at most, so A:B B:A exchanges the two instead of
          // merging them.
          if (const auto sw = swaps.find(c); sw != swaps.end()) c = sw->second;
          // Colours come from the legend as it stands now, not from the source's stored indices.
          const auto it = legend.find(c);
          if (it == legend.end()) fail(std::string("character '") + c + "' is not in the legend");
          s.At(x, y) = static_cast<std::uint8_t>(it->second);
          // Storing the character after mirroring and swapping lets a copy of this copy build on
          // the changed art.
          chars[static_cast<std::size_t>(y * s.width + x)] = c;
        }
      }
      characters[name] = std::move(chars);
      sprites[name] = std::move(s);
    } else {
      fail("unknown command " + command);
    }
  }
}

const Sprite& Find(const SpriteSet& sprites, std::string_view name) {
  // A missing name throws instead of giving an empty sprite; MakeScenery, for one, needs
  // lights_plus in the set before it runs.
  const auto it = sprites.find(name);
  if (it == sprites.end()) throw ArtError{"no sprite named " + std::string(name)};
  return it->second;
}

}  // namespace vostek::data
