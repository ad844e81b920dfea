/*
 * Tests that CleanOperationLogger writes every item outcome and every batch summary as one line
 * under the "clean" tag, read back in call order from a recording audit log, and that
 * CleanOutcome's raw values round-trip.
 */
#include "engine/common/clean_operation_logger.h"

#include <gtest/gtest.h>

#include "platform/testing/recording_audit_log.h"

namespace morvantide::engine {
namespace {

using Outcome = CleanOutcome;
using Line = platform::testing::RecordingAuditLog::Line;

// An item line is "[source] outcome path (bytes B)", with the optional reason after a separator.
// Sizes stay raw bytes, so 9,000,000,000 prints as "9000000000 B". Valid UTF-8 such as "Grüße" is
// kept, while each byte that is not valid UTF-8 is written as a backslash-x escape.
TEST(CleanOperationLoggerTest, WritesTheThreeFormatsUnderClean) {
  platform::testing::RecordingAuditLog log;
  CleanOperationLogger logger(log);
  logger.record("Smart Clean", "/Users/bob/Library/Caches/com.example.app", 640, Outcome::trashed);
  logger.record("App Uninstaller", "/Users/bob/Library/Caches/Grüße mit Leerzeichen", 9'000'000'000, Outcome::blocked);
  logger.record("Deep Clean", "/Users/bob/x", 0, Outcome::failed, "No such file");
  // A Latin-1 name reads in the journal, whose readers show a message that is not UTF-8 as a blob.
  logger.record("Smart Clean", "/home/bob/R\xE9sum\xE9s", 5, Outcome::trashed);
  // The counts are trashed, blocked and failed, then bytes freed. A batch of all zeros is still
  // logged.
  logger.recordBatch("Smart Clean", 12, 1, 0, 900);
  logger.recordBatch("Menu Bar Quick Clean", 0, 0, 0, 0);

  EXPECT_EQ(log.lines(),
            (std::vector<Line>{
                {"clean", "[Smart Clean] trashed /Users/bob/Library/Caches/com.example.app (640 B)"},
                {"clean", "[App Uninstaller] blocked /Users/bob/Library/Caches/Grüße mit Leerzeichen (9000000000 B)"},
                {"clean", "[Deep Clean] failed /Users/bob/x (0 B) \xE2\x80\x94 No such file"},
                {"clean", "[Smart Clean] trashed /home/bob/R\\xE9sum\\xE9s (5 B)"},
                {"clean", "[Smart Clean] batch complete: 12 trashed, 1 blocked, 0 failed, 900 B freed"},
                {"clean", "[Menu Bar Quick Clean] batch complete: 0 trashed, 0 blocked, 0 failed, 0 B freed"},
            }));
}

TEST(CleanOperationLoggerTest, OutcomeRawValuesAreTheCaseNames) {
  // The raw values match only the lower-case case names, so "Trashed" and the empty string give
  // nullopt.
  for (const auto outcome : allCases<Outcome>()) EXPECT_EQ(fromRawValue<Outcome>(rawValue(outcome)), outcome);
  EXPECT_EQ(rawValue(Outcome::blocked), "blocked");
  EXPECT_EQ(fromRawValue<Outcome>("Trashed"), std::nullopt);
  EXPECT_EQ(fromRawValue<Outcome>(""), std::nullopt);
}

}  // namespace
}  // namespace morvantide::engine
