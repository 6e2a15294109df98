// The hall's own rules: its table by the game's ordering, names kept as bytes and
// shown escaped, the SQLite store and its plays, the rate limit, the site's
// files, and the replays' turns. The confinement of a replay is tested in
// confinement_test.cpp, its workers in replay_workers_test.cpp.

#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/fair_queue.h"
#include "hall/hall_pages.h"
#include "hall/hall_routes.h"
#include "hall/hall_store.h"
#include "hall/hall_table.h"
#include "hall/hall_words.h"
#include "hall/rate_limit.h"
#include "hall/run_page.h"
#include "hall/run_picture.h"
#include "hall/site_files.h"
#include "results/results_screen.h"
#include "tests/support/files.h"

namespace vostek::hall {
namespace {

namespace fs = std::filesystem;
// The date and the 1000 are fixed, so two lines differ only in name and score. The score is
// narrowed to sixteen bits, so a test must stay within 32767. Other tests rely on the date:
// LineDay of such a line is "1997-12-24".
std::string Line(const std::string& name, int score) {
  return BuildScoreLine(name, "12-24-1997", 1000, static_cast<std::int16_t>(score));
}

// Always round 1, which is enough while a test gives each run one result. The order is the
// acceptance order that settles equal scores, not the position in the vector.
HallResult Result(const std::string& run, int score, std::int64_t order) { return {run, 1, Line(run, score), order}; }

// Puts a table into one string, as "1:b 2:c 3:a ", so that a single comparison covers places,
// order and length. Every entry ends in a blank, and so must the expected strings.
std::string Runs(const std::vector<HallPlace>& table) {
  std::string out;
  for (const HallPlace& p : table) out += std::to_string(p.place) + ":" + p.result.runId + " ";
  return out;
}

// The two cases with equal scores hold the same results in opposite vector order and expect the
// same table, so BuildHallTable must sort by the order field and not lean on its input. Scores of
// 0 and -5 get no place, and the 1 beside them takes place 1.
TEST(HallTable, ResultsTakeTheirPlacesByTheGamesRules) {
  struct Case {
    const char* what;
    std::vector<HallResult> results;
    std::string places;
  } cases[] = {
      {"higher first", {Result("a", 10, 1), Result("b", 30, 2), Result("c", 20, 3)}, "1:b 2:c 3:a "},
      {"an equal score goes below the earlier one", {Result("a", 50, 1), Result("b", 50, 2)}, "1:a 2:b "},
      {"acceptance order, not the order given", {Result("b", 50, 2), Result("a", 50, 1)}, "1:a 2:b "},
      {"no place for nothing or less", {Result("a", 0, 1), Result("b", -5, 2), Result("c", 1, 3)}, "1:c "},
  };
  for (const Case& c : cases) EXPECT_EQ(Runs(BuildHallTable(c.results)), c.places) << c.what;

  std::vector<HallResult> eleven;
  eleven.reserve(11);
  // Runs a to k score 100 to 110, each better than the one before. Ten places are given, from k
  // with 110 down to b with 101, and a with 100 falls out.
  for (int i = 0; i < 11; ++i) eleven.push_back(Result(std::string(1, static_cast<char>('a' + i)), 100 + i, i));
  EXPECT_EQ(Runs(BuildHallTable(eleven)), "1:k 2:j 3:i 4:h 5:g 6:f 7:e 8:d 9:c 10:b ") << "the lowest is pushed out";
}

TEST(HallTable, TheScoreFileHoldsTheLinesAsTheGameLoadsThem) {
  // Twelve code-page bytes, text or not, and the line around them.
  std::string name;
  // The bytes are listed as int because values such as 0x9b do not fit a signed char and would be
  // a narrowing error in a list of char. Each is cast as it is appended.
  for (const int b : std::initializer_list<int>{0x01, 0x1b, 0x7f, 0x9b, 0xff, '<', '&', '\'', '"', ';', 0x86, 0xe1})
    name.push_back(static_cast<char>(b));
  const std::vector<HallPlace> table = BuildHallTable({{"r", 1, Line(name, 321), 1}});
  ASSERT_EQ(table.size(), 1u);
  HighScoreTable loaded{};
  const ScoreFileBytes file = EncodeScoreTable(AsScoreTable(table));
  // Encoding and decoding again shows that the file format changes no byte of the line. Rows are
  // indexed by place, so the only result is in row 1 and row 2 must be the empty one.
  DecodeScoreTable(file, loaded);
  EXPECT_EQ(loaded[1], Line(name, 321));
  EXPECT_EQ(SplitLine(loaded[1]).name, name);
  EXPECT_EQ(SplitLine(loaded[1]).score, 321);
  EXPECT_EQ(loaded[2], std::string(kLineLength, '\0')) << "an empty row as in a new file";
}

TEST(HallPages, NamesAreOnlyData) {
  EXPECT_EQ(HtmlText("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
  // A NUL cannot stand in HTML, so it becomes a reference to the replacement character. The byte
  // 0x9b below is a letter of the game's code page and must come out as that letter, not as a
  // control character.
  EXPECT_EQ(HtmlText(std::string(1, '\0')), "&#xFFFD;");
  EXPECT_EQ(HtmlText("\x9b"), "ø");
  EXPECT_EQ(JsonString("a\"\\\n\x01"), "\"a\\\"\\\\\\u000a\\u0001\"");
  FrontPage front;
  front.allTime = BuildHallTable({{"r", 1, Line("<script>", 5), 1}});
  const std::string page = TablePage(front);
  // The name goes through the whole page builder here, not just HtmlText, so a place in the table
  // page that forgot to escape it would be found. The second check makes sure the name is shown
  // and not dropped.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_TRUE(IsRunId(RunId(std::vector<std::uint8_t>{1, 2, 3})));
  // A run's id is the SHA-256 of its bytes, as the ids stored before were.
  EXPECT_EQ(RunId(std::vector<std::uint8_t>{'a', 'b', 'c'}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_FALSE(IsRunId("../../etc/passwd"));
}

// Only "da" alone or with a subtag counts as Danish, so "dan" does not. With equal weights the
// language named first wins: "en, da" gives English and "da;q=0.8, en;q=0.8" gives Danish. A
// weight of 0, above 1 or unreadable rules the entry out, and English is the answer when nothing
// else is left.
TEST(HallWords, ThePageIsInTheLanguageTheRequestRanksHighest) {
  const struct {
    const char* header;
    Language language;
  } cases[] = {
      {"", Language::English},
      {"da", Language::Danish},
      {"da-DK", Language::Danish},
      {"DA", Language::Danish},
      {"dan", Language::English},
      {"de-DE,de;q=0.9", Language::English},
      {"en-US,en;q=0.9,da;q=0.8", Language::English},
      {"en;q=0.5, da;q=0.9", Language::Danish},
      {" en ; q=0.6 , da-DK ; q=0.7", Language::Danish},
      {"da;q=0, en", Language::English},
      {"da;q=0", Language::English},
      {"da;q=0.8, en;q=0.8", Language::Danish},
      {"en, da", Language::English},
      {"*, da;q=0.9", Language::English},
      {"da;q=1.5, en;q=0.1", Language::English},
      {"da;q=abc", Language::English},
      {"de;q=0.9,da;q=0.901", Language::Danish},
  };
  for (const auto& c : cases) EXPECT_EQ(PreferredLanguage(c.header), c.language) << "\"" << c.header << "\"";
  EXPECT_EQ(RateText("93.0%", Language::Danish), "93,0 %");
  EXPECT_EQ(RateText("93.0%", Language::English), "93.0%");
  // Fill goes over the template once. The value put in for {name} is itself "{score}" and stays as
  // it is, while the mark {score} in the template becomes 5. An unknown mark and a brace without
  // an end are copied unchanged.
  EXPECT_EQ(Fill("{name}: {score} {x} {", {{"name", "{score}"}, {"score", "5"}}), "{score}: 5 {x} {")
      << "a value is not read for marks";
}

// The host may end up in links and markup, so it is checked by form: a name or address, then at
// most one port of up to five digits. An IPv6 address needs its brackets, since without them its
// colons could not be told from the one before a port.
TEST(HallPages, TheAddressesThePagesGiveAreOnlyPlainHosts) {
  const struct {
    const char* host;
    bool plain;
  } hosts[] = {
      {"hall.example.org", true},
      {"127.0.0.1:8000", true},
      {"[::1]:8000", true},
      {"[::1]", true},
      {"", false},
      {"a b", false},
      {"x\"><script>", false},
      {"host:", false},
      {"host:123456", false},
      {"host:80:80", false},
      {"::1", false},
      {"-x.org", false},
      {"evil.org/path", false},
      {"user@evil.org", false},
  };
  for (const auto& h : hosts) EXPECT_EQ(IsPlainHost(h.host), h.plain) << h.host;
  const struct {
    const char* url;
    const char* base;  // nullptr: refused
  } urls[] = {
      {"https://hall.example.org/", "https://hall.example.org"},
      {"http://127.0.0.1:8000", "http://127.0.0.1:8000"},
      {"hall.example.org", nullptr},
      {"https://hall.example.org/hall/", nullptr},
      {"javascript:alert(1)", nullptr},
      {"https://hall.example.org/?x", nullptr},
  };
  // PublicBase gives back scheme and host without the final slash, so a path can be appended
  // directly. An address with a path, a query, another scheme or no scheme gives no base.
  for (const auto& u : urls) {
    const std::optional<std::string> base = PublicBase(u.url);
    // The expected pointer decides which check applies. With value_or a base wrongly refused shows
    // up as "(none)" in the failure instead of an empty optional being read.
    if (u.base)
      EXPECT_EQ(base.value_or("(none)"), u.base) << u.url;
    else
      EXPECT_FALSE(base) << u.url;
  }
}

TEST(HallTable, TheWeekIsMondayToSundayWithItsIsoNumber) {
  using namespace std::chrono;
  const struct {
    year_month_day day;
    year_month_day monday;
    unsigned number;
    // The year the week belongs to, which can differ from the year of the day. An ISO week belongs
    // to the year its Thursday is in: 1 January 2021 is a Friday, its Thursday is 31 December
    // 2020, so it is in week 53 of 2020. 30 December 2024 is already in week 1 of 2025.
    int year;
  } cases[] = {
      {2025y / June / 4, 2025y / June / 2, 23, 2025},          {2025y / June / 8, 2025y / June / 2, 23, 2025},
      {2025y / June / 9, 2025y / June / 9, 24, 2025},          {2021y / January / 1, 2020y / December / 28, 53, 2020},
      {2024y / December / 30, 2024y / December / 30, 1, 2025}, {2027y / January / 4, 2027y / January / 4, 1, 2027},
  };
  for (const auto& c : cases) {
    const Week w = WeekOf(sys_days{c.day});
    EXPECT_EQ(year_month_day{w.monday}, c.monday) << GameDate(sys_days{c.day});
    EXPECT_EQ(w.number, c.number) << GameDate(sys_days{c.day});
    EXPECT_EQ(w.year, c.year) << GameDate(sys_days{c.day});
  }
  // A week that crosses the new year, so the days must be counted as dates and not by adding to
  // the day of the month.
  const std::vector<std::string> days = DaysOf(WeekOf(sys_days{2020y / December / 31}));
  EXPECT_EQ(days.front(), "2020-12-28");
  EXPECT_EQ(days.back(), "2021-01-03");
  // The game writes month, day, year; LineDay turns this into year, month, day, the form DaysOf
  // gives, so the two can be compared as text. A line with no date to read gives an empty day.
  EXPECT_EQ(LineDay(BuildScoreLine("Navn", "12-24-1997", 1000, 5)), "1997-12-24");
  EXPECT_EQ(LineDay(std::string(43, ' ')), "");
}

// The three rounds cover the three ways a place is told. Round 2 is in the table now, round 1 had
// place 2 once but is not in it, and round 3 has a best place of 0, which means it never had one.
TEST(RunPage, SaysWhatTheReplayKnewAndEscapesTheName) {
  RunPageParts parts;
  parts.id = std::string(64, 'c');
  parts.base = "http://hall.example.org";
  parts.run.recordingKept = true;
  // The facts are, in order: known, hits, shots, caught, remaining, ticks and bonus. The 20 and 25
  // become "20 of 25", and the 3000 ticks become 2:45.
  parts.run.results.push_back({1, Line("\"><b>x", 380), {true, 20, 25, true, 10, 3000, 0}, 2});
  // A round that ran out of time was not caught, so it has -1 for remaining, and it can have a
  // bonus. This is also the highest score of the run, which is why the page's title must name it.
  parts.run.results.push_back({2, Line("Igen", 2040), {true, 300, 320, false, -1, 3277, 200}, 0});
  // Empty facts stand for a round whose replay has not told anything yet; the page must say so
  // rather than show zeros.
  parts.run.results.push_back({3, Line("Gammel", 40), {}, 0});
  parts.table = BuildHallTable({{parts.id, 2, Line("Igen", 2040), 1}});
  parts.language = Language::English;
  const std::string page = RunPage(parts);
  // The search covers the whole page, so the page's own markup must not use this tag either, or
  // the check fails without any fault in the escaping.
  EXPECT_EQ(page.find("<b>"), std::string::npos) << "the name is only text";
  for (const char* shown : {
           "<meta property=\"og:title\" content=\"Igen: 2040 points\">",
           "<meta property=\"og:image\" content=\"http://hall.example.org/runs/cccc",
           "<meta name=\"twitter:card\" content=\"summary_large_image\">",
           "&quot;&gt;&lt;b&gt;x",
           "<td>20 of 25</td>",
           "Caught: a rat reached the gun after 2:45",
           "The time ran out, a bonus of 200 points",
           "<td>3:00</td>",
           "Place 1 now",
           "Best place 2, not among the ten best now",
           "No place among the ten best",
           "<i>not known</i>",
           "vostek --replay cccc",
           "href=\"/?watch=cccc",
       })
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  // The answer is the round's number, not its index in the results: round 2 is at index 1.
  EXPECT_EQ(LeadingRound(parts.run), 2) << "the page leads with the best round";
  parts.run.recordingKept = false;
  EXPECT_EQ(RunPage(parts).find("vostek --replay"), std::string::npos) << "no download of a recording not kept";
  parts.language = Language::Danish;
  EXPECT_NE(RunPage(parts).find("Fanget: en rotte nåede geværet efter 2:45"), std::string::npos);
  const struct {
    int ticks;
    const char* length;
  } lengths[] = {{0, "0:00"}, {18, "0:01"}, {3276, "3:00"}, {3277, "3:00"}, {1092, "1:00"}, {1101, "1:00"}};
  // There are about 18.2 ticks in a second, and lengths are rounded to the nearest second: 18
  // ticks are 0.99 seconds and give 0:01, 1101 ticks are 60.5 seconds at most and still give 1:00.
  for (const auto& l : lengths) EXPECT_EQ(PlayLength(l.ticks), l.length) << l.ticks;
}

TEST(RunPicture, EachPixelOfTheFrameIsTwoByTwoOfItsColour) {
  RoundPicture picture;
  picture.pixels.resize(320 * 200);
  // Neighbours in a row differ by 7 modulo 251, and a pixel differs from the one below it as well,
  // so a picture shifted, mirrored or with its rows swapped does not match.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  // Each index gets a colour of its own, with every part within the palette's range of 0 to 63.
  // Red alone repeats after 64 entries, but green changes every four, so a wrong index cannot pass
  // as the right one.
  for (std::size_t c = 0; c < 256; ++c)
    picture.palette[c] = {static_cast<std::uint8_t>(c % 64), static_cast<std::uint8_t>(c / 4),
                          static_cast<std::uint8_t>(63 - c % 64)};
  const std::vector<std::uint8_t> png = PicturePng(picture);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The calls of libpng's simplified reader have a fixed order: the version is set first, this
  // call fills in width and height, then the format is chosen. The buffer size below depends on
  // that format, so it cannot be worked out earlier.
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 400u);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Wrong pixels are counted and checked once, since a check on each of the 256000 could bury the
  // test's output in failures.
  int wrong = 0;
  for (std::size_t y = 0; y < 400; ++y) {
    for (std::size_t x = 0; x < 640; ++x) {
      // Halving both coordinates leads back to the source pixel: x 2 and 3 in rows 0 and 1 all
      // come from pixel 1 of the first row.
      const Rgb6 c = picture.palette[picture.pixels[(y / 2) * 320 + x / 2]];
      const std::uint8_t* p = &rgb[(y * 640 + x) * 3];
      // Six bits are widened to eight with rounding, the 31 being half of 63. So 0 stays 0, 63
      // becomes 255, and 32 becomes 8191 / 63 = 130 where plain division would give 129.
      if (p[0] != (c.r * 255 + 31) / 63 || p[1] != (c.g * 255 + 31) / 63 || p[2] != (c.b * 255 + 31) / 63) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(PicturePng(RoundPicture{}).empty()) << "no frame, no picture";
}

// A play's digest for the store: 64 hexadecimal digits.
std::string Play(char digit) { return std::string(64, digit); }

// What makes a play the same is its digest, not the run's id, the name or the recording. AddRun
// tells for each result, in the order given, which run and round hold that play, whether or not
// the run was stored.
TEST(SqliteStore, KeepsEachPlayOnceAndItsResultsAsBytes) {
  test::TempFolder folder;
  const std::string url = "sqlite:" + (folder.Path() / "hall.db").string();
  std::string name;
  // Twelve bytes from 0 to 253 in steps of 23. The first is a NUL, so a store that treated the
  // line as a C string would lose all of it.
  for (int b = 0; b < 12; ++b) name.push_back(static_cast<char>(b * 23));
  {
    // The inner block closes this store before the same file is opened again, so what is checked
    // afterwards has come from the disk.
    auto store = OpenStore(url);
    const AddedRun one =
        store->AddRun("one", {1, 2, 3}, {{1, Line(name, 40), Play('a')}, {2, Line("Lavt", 4), Play('b')}});
    EXPECT_TRUE(one.stored);
    ASSERT_EQ(one.holders.size(), 2u);
    EXPECT_EQ(one.holders[1].runId, "one");
    EXPECT_EQ(one.holders[1].round, 2);
    // The id alone is enough to refuse it: the play c is new, and still nothing of this run is
    // taken.
    EXPECT_FALSE(store->AddRun("one", {9}, {{1, Line("Igen", 400), Play('c')}}).stored) << "the same run counts once";
    const AddedRun copy = store->AddRun("copy", {5}, {{1, Line("Tyven Ta", 40), Play('a')}});
    EXPECT_FALSE(copy.stored) << "another name, the same play";
    EXPECT_EQ(copy.holders.at(0).runId, "one");
    const AddedRun two = store->AddRun("two", {4}, {{1, Line("To", 40), Play('d')}, {2, Line("Lavt", 4), Play('b')}});
    EXPECT_TRUE(two.stored) << "one play of it is new";
    EXPECT_EQ(two.holders.at(0).runId, "two");
    EXPECT_EQ(two.holders.at(1).runId, "one") << "the other is held by the first run";
  }
  auto store = OpenStore(url);  // opened again: the migrations are not run twice
  const std::vector<HallResult> best = store->Best(10);
  // These are round 1 of "one" with 40, round 1 of "two" with 40, and round 2 of "one" with 4. The
  // second result of "two" is missing because its play was already held.
  ASSERT_EQ(best.size(), 3u) << "each play once";
  EXPECT_EQ(best[0].line, Line(name, 40));
  EXPECT_EQ(best[1].runId, "two");
  EXPECT_FALSE(store->HasRun("copy"));
  EXPECT_EQ(*store->Recording("one"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(store->Hide("one"));
  EXPECT_FALSE(store->Hide("none"));
  // Hiding the run takes both its results away. Only the 40 of "two" is left, and its copy of the
  // hidden play b does not step in.
  EXPECT_EQ(store->Best(10).size(), 1u);
  EXPECT_FALSE(store->Recording("one"));
  EXPECT_TRUE(store->Recording("one", true)) << "hidden, still kept";
  EXPECT_FALSE(store->AddRun("again", {6}, {{1, Line("Igen", 40), Play('a')}}).stored)
      << "a hidden play stays hidden: no copy brings it back";
  EXPECT_EQ(store->Best(10).size(), 1u);

  // Recordings of runs that never held a place go; kept ones stay.
  EXPECT_TRUE(store->AddRun("three", {7, 7}, {{1, Line("Tre", 3), Play('e')}}).stored);
  store->Keep({"two"});
  // The recording of "three" came in a moment ago, far less than an hour, so it is the bound of 0
  // that drops it. "two" survives because Keep named it just before.
  store->DropUnkept(std::chrono::hours(1), 0);
  EXPECT_TRUE(store->Recording("two"));
  EXPECT_FALSE(store->Recording("three")) << "beyond the bound";
  // Only the recording goes. The play's digest must outlast it, or the same play could be sent in
  // again under another id.
  EXPECT_FALSE(store->AddRun("three-again", {7}, {{1, Line("Tre", 3), Play('e')}}).stored) << "its play is still known";
}

TEST(SqliteStore, RunsStoredBeforePlaysWereKnownGetThemAndCopiesAreHidden) {
  test::TempFolder folder;
  const std::string path = (folder.Path() / "hall.db").string();
  {
    // A database of the first schema, with one play stored twice.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Both lines are pasted between single quotes in the SQL below, so these names must not
    // contain a quote.
    const std::string first = Line("Fanget", 91), copy = Line("Tyven Ta", 91);
    const std::string sql =
        "CREATE TABLE hall_schema (version INTEGER NOT NULL); INSERT INTO hall_schema VALUES (1);"
        "CREATE TABLE runs (id TEXT PRIMARY KEY, recording BLOB NOT NULL, received TEXT NOT NULL DEFAULT "
        "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now')), hidden INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE results (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_id TEXT NOT NULL REFERENCES runs (id),"
        " round INTEGER NOT NULL, line BLOB NOT NULL, score INTEGER NOT NULL, hidden INTEGER NOT NULL DEFAULT 0,"
        " UNIQUE (run_id, round));"
        "CREATE INDEX results_best ON results (score DESC, seq) WHERE hidden = 0;"
        "INSERT INTO runs (id, recording) VALUES ('old', x'0102'), ('copy', x'0304'), ('none', x'05');"
        "INSERT INTO results (run_id, round, line, score) VALUES ('old', 1, '" +
        first + "', 91), ('copy', 1, '" + copy + "', 91);";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the error text and the caller frees it; after a success the pointer is
    // null, and freeing that does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
  }
  auto store = OpenStore("sqlite:" + path);
  // The first schema had no digests, so opening the store cannot yet tell that one result is a
  // copy. Both stay visible until SetPlays is called.
  EXPECT_EQ(store->Best(10).size(), 2u) << "the old results are there";
  EXPECT_EQ(*store->Recording("none"), (std::vector<std::uint8_t>{5}));
  store->DropUnkept(std::chrono::hours(1), 0);
  EXPECT_TRUE(store->Recording("old")) << "a run stored before with a result is kept";
  EXPECT_FALSE(store->Recording("none")) << "one without is not";
  // The run "none" is not listed because it has no result to give a play to. The order matters to
  // the caller, as the first run to claim a digest keeps it.
  EXPECT_EQ(store->RunsWithoutPlays(10), (std::vector<std::string>{"old", "copy"})) << "earliest first";
  store->SetPlays("old", {{1, Play('f')}});
  // The digest is already held by "old", so this result is hidden instead of being refused. Were
  // the two calls swapped, the original would be the one to vanish.
  store->SetPlays("copy", {{1, Play('f')}});
  EXPECT_TRUE(store->RunsWithoutPlays(10).empty());
  const std::vector<HallResult> best = store->Best(10);
  ASSERT_EQ(best.size(), 1u) << "the copy is hidden";
  EXPECT_EQ(best[0].runId, "old");
  EXPECT_FALSE(store->AddRun("new", {9}, {{1, Line("Igen", 91), Play('f')}}).stored);
}

TEST(SqliteStore, KeepsEachResultsFactsDayBestPlaceAndTheRunsPicture) {
  test::TempFolder folder;
  auto store = OpenStore("sqlite:" + (folder.Path() / "hall.db").string());
  const RoundFacts caught{true, 12, 13, true, 5, 3100, 0};
  const RoundFacts timed{true, 300, 320, false, -1, 3277, 100};
  // Like Line, but with the date chosen by the test, since the week's table picks results by the
  // day in their lines.
  const auto on = [](const std::string& name, const char* mmddyyyy, int score) {
    return BuildScoreLine(name, mmddyyyy, 900, static_cast<std::int16_t>(score));
  };
  ASSERT_TRUE(store
                  ->AddRun("one", {1},
                           {{1, on("En", "06-02-2025", 40), Play('a'), caught},
                            {2, on("To", "06-08-2025", 90), Play('b'), timed}})
                  .stored);
  ASSERT_TRUE(store->AddRun("two", {2}, {{1, on("Tre", "06-09-2025", 500), Play('c'), caught}}).stored);
  ASSERT_TRUE(store->AddRun("three", {3}, {{1, on("Fire", "06-01-2025", 900), Play('d'), caught}}).stored);
  ASSERT_TRUE(store->AddRun("four", {4}, {{1, on("Fem", "06-04-2025", 90), Play('e'), caught}}).stored);

  const std::optional<StoredRun> one = store->Run("one");
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->recordingKept);
  ASSERT_EQ(one->results.size(), 2u);
  EXPECT_EQ(one->results[0].facts, caught);
  EXPECT_EQ(one->results[1].facts, timed);
  EXPECT_FALSE(store->Run("none"));

  // Monday 2 June to Sunday 8 June 2025: not the 1st, nor the 9th; equal scores earlier first.
  const std::vector<HallResult> week =
      store->BestOn(10, DaysOf(WeekOf(std::chrono::sys_days{std::chrono::year{2025} / 6 / 4})));
  // "one" appears twice because places go to results, not to runs. Its round 2 and the round of
  // "four" both have 90, and the one stored first stands higher. The 900 of "three" was played on
  // the Sunday before and must not count.
  EXPECT_EQ(Runs(BuildHallTable(week)), "1:one 2:four 3:one ");
  EXPECT_EQ(BuildHallTable(store->BestOn(1, {"2025-06-09"})).size(), 1u);

  // A result's best place only gets better.
  store->NotePlaces({{3, {"one", 2, "", 0}}});
  // A result is found by run and round; the line and order are left empty here. A later place 5
  // does not replace the 3 of round 2, and round 1 of the same run keeps its 0.
  store->NotePlaces({{5, {"one", 2, "", 0}}, {1, {"two", 1, "", 0}}});
  EXPECT_EQ(store->Run("one")->results[1].bestPlace, 3);
  EXPECT_EQ(store->Run("one")->results[0].bestPlace, 0);
  EXPECT_EQ(store->Run("two")->results[0].bestPlace, 1);
  // No call to Keep is needed here: a noted place protects the recording of "two". "four" has a
  // result but no noted place, so its recording goes while the run itself can still be read.
  store->DropUnkept(std::chrono::hours(1), 0);
  EXPECT_TRUE(store->Recording("two")) << "a run with a place is kept";
  EXPECT_FALSE(store->Recording("four"));
  EXPECT_FALSE(store->Run("four")->recordingKept) << "its page says its recording is gone";

  EXPECT_FALSE(store->Picture("one"));
  store->SetPicture("one", {1, 2, 3});
  // A second picture is ignored, not written over the first, so setting it twice does no harm.
  store->SetPicture("one", {4});
  EXPECT_EQ(*store->Picture("one"), (std::vector<std::uint8_t>{1, 2, 3})) << "made once";
  store->Hide("one");
  EXPECT_FALSE(store->Picture("one")) << "nor shown for a hidden run";
  EXPECT_FALSE(store->Run("one"));
}

TEST(SqliteStore, ResultsStoredBeforeTheirFactsGetTheirDayAtOnceAndTheirFactsFromAReplay) {
  test::TempFolder folder;
  const std::string path = (folder.Path() / "hall.db").string();
  {
    // The database is made with the present schema and then taken back one step below, which
    // spares the test a copy of the older schema's text.
    auto store = OpenStore("sqlite:" + path);
    store->AddRun("old", {1}, {{1, Line("Gammel", 91), Play('a')}});
    store->AddRun("lost", {2}, {{1, Line("Tabt", 50), Play('b')}});
  }
  {
    // As a hall of the schema before left them: no facts, no day.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The indexes go first, because SQLite refuses to drop a column that an index uses. Removing
    // the row for version 3 makes the store run that migration again when it is opened.
    std::string sql =
        "DROP INDEX results_day; DROP INDEX results_unknown; DROP TABLE pictures; "
        "DELETE FROM hall_schema WHERE version = 3;";
    for (const char* column : {"facts", "hits", "shots", "caught", "remaining", "ticks", "bonus", "best_place", "day"})
      sql += std::string("ALTER TABLE results DROP COLUMN ") + column + ";";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  auto store = OpenStore("sqlite:" + path);
  EXPECT_EQ(BuildHallTable(store->BestOn(10, {"1997-12-24"})).size(), 2u) << "the day from each line";
  EXPECT_EQ(store->RunsWithoutFacts(10), (std::vector<std::string>{"old", "lost"})) << "earliest first";
  const RoundFacts found{true, 13, 13, true, 2, 3000, 0};
  store->SetFacts("old", {{1, found}});
  // Empty facts still count as an answer. The run leaves the list of those without facts, or it
  // would be tried again each time, while its facts stay marked as not known.
  store->SetFacts("lost", {});  // its recording gone: none to be found
  EXPECT_TRUE(store->RunsWithoutFacts(10).empty());
  EXPECT_EQ(store->Run("old")->results[0].facts, found);
  EXPECT_FALSE(store->Run("lost")->results[0].facts.known);
}

TEST(RateLimit, AnAddressHasItsBurstThenItsRate) {
  using std::chrono::milliseconds;
  // The time is handed to Take, so the test sets the clock itself and never sleeps.
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  struct Step {
    const char* address;
    int at;  // milliseconds after t0
    bool taken;
  };
  const struct {
    const char* what;
    double perSecond, burst;
    // In the first case the bucket is empty after three takes. At 500 it holds half a token and
    // refuses, at 1000 it holds one and gives it, at 1999 it holds 0.999 and refuses, at 2500 it
    // holds 1.5. A refusal must cost nothing, or the take at 1000 would fail.
    std::vector<Step> steps;
  } cases[] = {
      {"a burst of three, then one a second",
       1,
       3,
       {{"a", 0, true},
        {"a", 0, true},
        {"a", 0, true},
        {"a", 0, false},
        {"a", 500, false},
        {"a", 1000, true},
        {"a", 1000, false},
        {"a", 1999, false},
        {"a", 2500, true}}},
      {"each address has its own bucket", 1, 1, {{"a", 0, true}, {"a", 0, false}, {"b", 0, true}, {"b", 10, false}}},
      {"a bucket fills up to its burst, not beyond",
       1,
       2,
       {{"a", 0, true}, {"a", 60000, true}, {"a", 60000, true}, {"a", 60000, false}}},
      {"forgotten after a while, as full as it would be",
       2,
       2,
       {{"a", 0, true},
        {"a", 0, true},
        {"a", 0, false},
        {"b", 120000, true},
        {"a", 120000, true},
        {"a", 120000, true},
        {"a", 120000, false}}},
      {"no limit", 0, 1, {{"a", 0, true}, {"a", 0, true}, {"a", 0, true}}},
  };
  for (const auto& c : cases) {
    // A new limiter for each case, since the cases share the address "a" and its bucket would
    // carry over.
    RateLimit limit(c.perSecond, c.burst);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      EXPECT_EQ(limit.Take(step.address, t0 + milliseconds(step.at)), step.taken) << c.what << ", step " << i + 1;
    }
  }
}

TEST(SiteFiles, OnlyFilesInTheSiteFolder) {
  const struct {
    const char* url;
    // An empty path is a valid answer and means the site folder itself, so refusal needs a value
    // of its own.
    const char* path;  // nullptr: names nothing
  } paths[] = {
      {"/", ""},
      {"/index.html", "index.html"},
      {"/./a//b/", "a/b"},
      {"/%41%62", "Ab"},
      {"/a/../b", nullptr},
      {"/%2e%2e/hall.db", nullptr},
      {"/..%2fhall.db", nullptr},
      {"/a%00.html", nullptr},
      {"/a%2", nullptr},
      {"/a%zz", nullptr},
  };
  for (const auto& p : paths) {
    // Percent signs are decoded before the parts are judged, which is why "%2e%2e" is refused like
    // "..". Any ".." is refused, even in "/a/../b" which would stay inside, and so are a NUL and
    // an incomplete escape.
    const std::optional<std::string> path = SitePath(p.url);
    if (p.path)
      EXPECT_EQ(path.value_or("(none)"), p.path) << p.url;
    else
      EXPECT_FALSE(path) << p.url;
  }

  test::TempFolder root;
  const fs::path site = root.Path() / "site";
  fs::create_directories(site / "game");
  std::ofstream(site / "index.html") << "page";
  std::ofstream(site / "game" / "vostek.wasm") << "wasm";
  std::ofstream(root.Path() / "secret.txt") << "secret";
  // Three links: an absolute and a relative one that lead out of the site, and one that stays
  // within it. Only the last may be served, so it is where a link ends that counts, not that it is
  // a link.
  fs::create_symlink(root.Path() / "secret.txt", site / "out.txt");
  fs::create_symlink("../secret.txt", site / "up.txt");
  fs::create_symlink("game/vostek.wasm", site / "in.wasm");
  const SiteFiles files(site);
  ASSERT_TRUE(files.Valid());
  const struct {
    const char* url;
    const char* type;  // nullptr: not served
  } served[] = {
      {"/", "text/html; charset=utf-8"},
      {"/game/vostek.wasm", "application/wasm"},
      {"/in.wasm", "application/wasm"},
      {"/out.txt", nullptr},
      {"/up.txt", nullptr},
      {"/game/../../secret.txt", nullptr},
      {"/game", nullptr},
      {"/missing.js", nullptr},
  };
  for (const auto& f : served) {
    const std::optional<HttpResponse> r = files.Open(f.url);
    if (!f.type) {
      EXPECT_FALSE(r) << f.url;
      continue;
    }
    ASSERT_TRUE(r) << f.url;
    EXPECT_EQ(r->type, f.type) << f.url;
    EXPECT_TRUE(r->file.Valid()) << f.url;
    // Both "page" and "wasm" are four bytes long, so one size fits every file served; "secret" has
    // six.
    EXPECT_EQ(r->fileSize, 4u) << f.url;
  }
  EXPECT_FALSE(SiteFiles(root.Path() / "secret.txt").Valid()) << "a file is no site";
}

TEST(FairTurns, AddressesTakeTurnsAndTheQueueIsBounded) {
  const struct {
    const char* what;
    std::size_t capacity, perAddress;
    // In the second case a has four jobs and one is popped before b arrives. The ring is then a,
    // b, so b waits for one more job of a and not for three: a, a, b, a, a. In the last case c is
    // refused while three jobs wait and taken once a pop has made room.
    std::string pushes;  // address letters, one job each; '.' pops one
    std::string taken;   // '+' or '-' for each push
    std::string popped;  // the addresses of the jobs popped, in order
  } cases[] = {
      {"round robin, not arrival order", 10, 10, "aaabc.....", "+++++", "abcaa"},
      {"a newcomer waits only for one turn of each", 10, 10, "aaaa.b...", "+++++", "aabaa"},
      {"a line that empties leaves the ring", 10, 10, "ab..a.", "+++", "aba"},
      {"bounded per address", 10, 2, "aaab...", "++-+", "aba"},
      {"bounded in all", 3, 3, "aabc.c...", "+++-+", "abac"},
  };
  for (const auto& c : cases) {
    FairTurns<std::string> turns(c.capacity, c.perAddress);
    std::string taken, popped;
    int serial = 0;
    for (const char step : c.pushes) {
      if (step == '.') {
        const std::optional<std::string> job = turns.Pop();
        // A pop from an empty queue leaves a "?", which no expected string contains, so it fails
        // the comparison instead of going unnoticed.
        popped += job ? job->substr(0, 1) : "?";
        continue;
      }
      // The first letter is the address, which is all the result strings keep; the number makes
      // each job distinct.
      const std::string job = std::string(1, step) + std::to_string(serial++);
      taken += turns.Push(std::string(1, step), job) ? '+' : '-';
    }
    while (const auto job = turns.Pop()) popped += job->substr(0, 1);
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(popped, c.popped) << c.what;
    EXPECT_EQ(turns.Size(), 0u) << c.what;
  }
  // Within one address, the jobs keep their order.
  FairTurns<int> turns(10, 10);
  for (int i = 0; i < 4; ++i) turns.Push("a", i);
  std::vector<int> order;
  while (const auto job = turns.Pop()) order.push_back(*job);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(WorkQueue, RunsEveryJobOnItsThreads) {
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  std::vector<std::thread::id> where;
  {
    // Room for 64 jobs in all and for each address, so none of the 40 is refused however slow the
    // threads are. The queue is declared after the mutex, the condition and the counters its jobs
    // refer to, and is therefore destroyed before them.
    WorkQueue queue(3, 64, 64);
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(queue.Push(std::string(1, static_cast<char>('a' + i % 5)), [&] {
        const std::lock_guard lock(mutex);
        ++done;
        where.push_back(std::this_thread::get_id());
        changed.notify_all();
      }));
    }
    std::unique_lock lock(mutex);
    // The condition is tested before waiting, so it does not matter if the last job finished and
    // notified earlier. The lock is declared after the queue and so is released before the queue
    // is destroyed.
    changed.wait(lock, [&] { return done == 40; });
  }
  for (const std::thread::id id : where) EXPECT_NE(id, std::this_thread::get_id());
}

// Without --replays the hall replays as many runs at once as it has processors
// to run them on: those of its affinity, not all of the machine's.
TEST(HallRules, ReplaysAtOnceAreTheProcessorsTheHallMayUse) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  // The expected number comes from the mask of the running thread, so the test also holds where a
  // container or taskset allows only some processors.
  EXPECT_EQ(ReplaysAtOnce(HallRules{}), CPU_COUNT(&all));
  HallRules three;
  three.replays = 3;
  EXPECT_EQ(ReplaysAtOnce(three), 3);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  int pinned = 0;
  // The affinity is changed on a thread of its own, because a pid of 0 means the calling thread
  // alone; the test's own thread keeps its processors. If pinning fails, the 0 set above stays and
  // the check after the join fails.
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (::sched_setaffinity(0, sizeof one, &one) == 0) pinned = ReplaysAtOnce(HallRules{});
  }).join();
  EXPECT_EQ(pinned, 1);
}

}  // namespace
}  // namespace vostek::hall
