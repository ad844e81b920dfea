/*
 * Picks which copy of a duplicate group to keep by scoring how organized each path looks.
 * organizationScore lower-cases the path, applies token penalties and bonuses, and adds one for
 * each path component. bestCopy walks the group and keeps the file with the highest score.
 */
#include "ui/storage/duplicate_selection.h"

#include <QString>

#include <algorithm>
#include <array>

namespace morvantide::ui::duplicates {
namespace {

constexpr std::array<std::u16string_view, 10> kMessyTokens{u"downloads", u"desktop/", u"/tmp/", u"temp",
                                                            u"unzipped",  u"untitled", u"inbox", u"imports",
                                                            u"duplicate", u"unsorted"};
constexpr std::array<std::u16string_view, 5> kTidyTokens{u"pictures", u"movies", u"music", u"documents",
                                                         u"projects"};
constexpr int kMessyPenalty = 3;
constexpr int kTidyBonus = 2;
constexpr int kCopyPenalty = 2;

bool contains(const QString& text, std::u16string_view token) {
  return text.contains(QStringView(token.data(), static_cast<qsizetype>(token.size())));
}

// "(1)", "(23)": an opening parenthesis, one or more decimal digits, a closing one.
bool hasNumberInParentheses(const QString& text) {
  // Tries each opening parenthesis in turn: "photo (12).jpg" matches, while "()" and "(1a)" do
  // not.
  for (qsizetype open = text.indexOf(QLatin1Char('(')); open >= 0; open = text.indexOf(QLatin1Char('('), open + 1)) {
    qsizetype at = open + 1;
    while (at < text.size() && text[at].isDigit()) ++at;
    if (at > open + 1 && at < text.size() && text[at] == QLatin1Char(')')) return true;
  }
  return false;
}

int componentCount(std::string_view path) {
  int count = 0;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const auto end = std::min(path.find('/', begin), path.size());
    // Empty segments from leading, doubled or trailing slashes are not counted, so "/a//b/" has 2
    // components.
    if (end > begin) ++count;
    begin = end + 1;
  }
  return count;
}

}  // namespace

int organizationScore(std::string_view path) {
  const QString lowered = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toLower();
  int score = 0;
  for (const auto token : kMessyTokens) {
    // Matching is by substring, so a token also counts inside a longer word. "desktop/" and
    // "/tmp/" match only with their slashes.
    if (contains(lowered, token)) score -= kMessyPenalty;
  }
  for (const auto token : kTidyTokens) {
    if (contains(lowered, token)) score += kTidyBonus;
  }
  if (contains(lowered, u"copy") || hasNumberInParentheses(lowered)) score -= kCopyPenalty;
  // For example, "/home/u/Downloads/x copy.jpg" scores -3 - 2 + 4 = -1, while
  // "/home/u/Pictures/x.jpg" scores 2 + 4 = 6.
  return score + componentCount(path);
}

const LargeFile* bestCopy(const DuplicateGroup& group) {
  const LargeFile* best = nullptr;
  int bestScore = 0;
  for (const auto& file : group.files) {
    const int score = organizationScore(file.urlText());
    // Only a strictly higher score wins: of equal scores the earliest file stays.
    if (best == nullptr || bestScore < score) {
      best = &file;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace morvantide::ui::duplicates
