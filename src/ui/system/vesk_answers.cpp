/*
 * Answers typed questions with fixed texts. entryFor first tries the knowledge base with the
 * question's UTF-8 bytes, and gives a path in the cache folder that the knowledge base does not
 * name the user-caches explanation. Otherwise topicOf scans kTopics in order for the first word
 * that the lower-cased question contains, and answer builds that topic's text from the snapshot or
 * from the security and disk readings. readingFor makes the same two tests in the same order, so
 * the view knows which reader to run before it calls respond. If the two ever chose differently,
 * respond would get empty readings and answer "couldn't tell".
 */
#include "ui/system/vesk_answers.h"

#include <QRegularExpression>

#include <array>
#include <string_view>

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"
#include "engine/cleaning/vesk_knowledge_base.h"
#include "ui/system/system_cards.h"

namespace morvantide::ui::vesk_answers {
namespace {

using services::SystemHealthSnapshot;

enum class Topic { encryption, firewall, diskHealth, storage, memory, processor, junk, security, battery };

struct TopicWords {
  Topic topic;
  // Each topic has room for four words; shorter lists are filled out with empty views, which
  // topicOf skips, so only the listed words decide a match.
  std::array<std::string_view, 4> words;
};

// Tried in this order; a word matches anywhere in the question, even inside another word. The
// topics read from their own readers come before storage, whose words they share ("is my disk
// encrypted" is no question about free space).
constexpr std::array<TopicWords, 9> kTopics{{
    {Topic::encryption, {"encrypt", "filevault", "luks"}},
    {Topic::firewall, {"firewall"}},
    {Topic::diskHealth, {"disk health", "drive health", "smart status", "ssd"}},
    {Topic::storage, {"storage", "disk", "space"}},
    {Topic::memory, {"memory", "ram"}},
    {Topic::processor, {"cpu", "slow", "performance"}},
    {Topic::junk, {"junk", "clean", "cache"}},
    {Topic::security, {"security", "safe", "virus", "malware"}},
    {Topic::battery, {"battery"}},
}};

// Texts that name platform features pass through adaptToPlatform before they become a QString.
QString platformText(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

QString bytes(std::int64_t count) { return app::toQString(formatByteCount(count)); }

// Where the screens show what the answer was read from.
const QString kSecurityTab = QStringLiteral(" The Security tab shows it live.");

// A missing reading and a reading whose fileVaultEnabled is unset give the same answer, and both
// are tested before the dereference below. Only a known value is reported as on or off.
QString encryptionAnswer(const std::optional<services::SecurityStatusReader::Status>& status) {
  if (!status || !status->fileVaultEnabled) {
    return QStringLiteral("I couldn't tell whether the disk that holds / is encrypted.") + kSecurityTab;
  }
  if (*status->fileVaultEnabled) {
    return QStringLiteral("Disk encryption is on: the disk that holds / is encrypted.") + kSecurityTab;
  }
  return platformText("FileVault is off. Turn it on in System Settings \u2192 Privacy & Security \u2192 FileVault to "
                      "encrypt your disk.") +
         kSecurityTab;
}

// As with encryption, a missing reading and an unknown firewall state give the same "couldn't
// tell" answer.
QString firewallAnswer(const std::optional<services::SecurityStatusReader::Status>& status) {
  if (!status || !status->firewallEnabled) {
    return QStringLiteral("I couldn't tell whether the firewall is on: only ufw's settings can be read without "
                          "administrator rights.") +
           kSecurityTab;
  }
  return (*status->firewallEnabled ? QStringLiteral("The firewall is on.") : QStringLiteral("The firewall is off.")) +
         kSecurityTab;
}

// A missing reading and a drive without a SMART status both count as unreadable. The reader's
// failing and verified statuses get their own wording, and any other status string is quoted as
// the reader gave it.
QString diskHealthAnswer(const std::optional<services::HardwareStatusReader::DiskHealth>& disk) {
  using Reader = services::HardwareStatusReader;
  const QString details = QStringLiteral(" SSD Health shows the details.");
  if (!disk || !disk->smartStatus) {
    return QStringLiteral("I couldn't read your disk's SMART status: UDisks is not running, or the drive has none.") +
           details;
  }
  if (*disk->smartStatus == Reader::failingStatus) {
    return QStringLiteral("Your disk reports that it is failing \u2014 back up your files now.") + details;
  }
  if (*disk->smartStatus == Reader::verifiedStatus) {
    return QStringLiteral("Your disk reports no fault: its SMART status is Verified.") + details;
  }
  return QStringLiteral("Your disk's SMART status is %1.").arg(app::toQString(*disk->smartStatus)) + details;
}

QString answer(Topic topic, const SystemHealthSnapshot& snapshot, const Readings& readings) {
  using system_cards::percentText;
  switch (topic) {
    // These three cases read only `readings`, which is empty unless the caller made the reading
    // that readingFor named. The remaining cases read only the snapshot.
    case Topic::encryption: return encryptionAnswer(readings.security);
    case Topic::firewall: return firewallAnswer(readings.security);
    case Topic::diskHealth: return diskHealthAnswer(readings.disk);
    case Topic::storage:
      return QStringLiteral("Storage is ") + percentText(snapshot.storageUsedFraction) +
             QStringLiteral(" used, with ") + bytes(snapshot.storageFreeBytes) +
             QStringLiteral(" free. Open Storage Analyzer to see which folders are using the most space.");
    case Topic::memory:
      return QStringLiteral("Memory is ") + percentText(snapshot.memoryUsedFraction) +
             QStringLiteral(
                 " used right now. If that feels high, Memory Optimizer shows which apps are using the "
                 "most and lets you quit them safely.");
    case Topic::processor:
      return QStringLiteral("CPU usage is currently ") + percentText(snapshot.cpuUsageFraction) +
             QStringLiteral(". CPU Monitor shows live per-process usage if something specific is spiking it.");
    case Topic::junk:
      return QStringLiteral("Smart Clean found ") + bytes(snapshot.junkFilesBytes) +
             QStringLiteral(
                 " of caches and logs in your home folder last scan. Nothing gets deleted permanently "
                 "\u2014 Smart Clean moves things to the Trash so you can always recover them.");
    case Topic::security:
      return platformText(
          "Check the Security tab for live Gatekeeper/FileVault/Firewall status, and Malware Scan for a check of your "
          "launch items. Both read real status from macOS, not estimates.");
    case Topic::battery:
      if (!snapshot.batteryFraction) {
        return platformText("I couldn't read a battery on this Mac \u2014 likely a desktop without one.");
      }
      // The charging clause is added only when isCharging is set, giving "Battery is at N and
      // charging."
      return QStringLiteral("Battery is at ") + percentText(*snapshot.batteryFraction) +
             (snapshot.isCharging ? QStringLiteral(" and charging") : QString()) +
             QStringLiteral(". The Battery tab also shows cycle count and health percentage.");
  }
  // Every case above returns, so this line is reached only for a value outside the enum.
  return {};
}

std::optional<engine::VeskKnowledgeBase::Entry> entryFor(const QString& question) {
  namespace kb = engine::VeskKnowledgeBase;
  // `typed` owns the bytes that `name` views, so it must outlive both lookups below.
  const QByteArray typed = question.toUtf8();
  const std::string_view name(typed.constData(), typed.size());
  // A place in the cache folder that the knowledge base does not name is still an application's
  // cache, and is explained as one rather than answered with the junk total.
  static const QRegularExpression cachePlace(QStringLiteral("(^|[\\s~/])\\.cache/\\S"));
  auto entry = kb::lookup(name);
  // The pattern is tried only when the lookup finds nothing, and against the lower-cased question.
  // ".cache/" must start the text or follow a blank, "~" or "/", and a non-blank must come after
  // it. So "what is ~/.cache/foo" matches, while "x.cache/foo" and a bare "~/.cache/" do not. The
  // explanation still gets the question as typed.
  if (!entry && question.toLower().contains(cachePlace)) entry = kb::explain(name, engine::CleanCategory::userCaches);
  return entry;
}

// Returns the topic of the first matching word in kTopics order. "is my disk encrypted" is
// answered as encryption, and "how is my ssd disk" as disk health, both before storage could claim
// "disk".
std::optional<Topic> topicOf(const QString& question) {
  const QString query = question.toLower();
  for (const auto& [topic, words] : kTopics) {
    for (const auto word : words) {
      if (!word.empty() && query.contains(QLatin1String(word.data(), static_cast<qsizetype>(word.size())))) {
        return topic;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

QString greeting() {
  return platformText(
      "Hi, I'm Vesk. Ask me things like \"is it safe to delete com.apple.bird\" or \"what is DerivedData\", or ask "
      "about your storage, memory, CPU, junk files, or security \u2014 I'll use this Mac's real numbers, not "
      "guesses.");
}

QString questionPrefix() { return QStringLiteral("You: "); }

// Follows respond's order. A knowledge-base entry needs no reading even if the question also holds
// a topic word. A question with no topic falls back to storage only to reach the none branch,
// since storage reads the snapshot alone.
Reading readingFor(const QString& question) {
  if (entryFor(question)) return Reading::none;
  switch (topicOf(question).value_or(Topic::storage)) {
    case Topic::encryption:
    case Topic::firewall: return Reading::security;
    case Topic::diskHealth: return Reading::disk;
    default: return Reading::none;
  }
}

// `none` gives an empty string, and the view shows this text only for the other two readings.
QString readingText(Reading reading) {
  switch (reading) {
    case Reading::security: return QStringLiteral("Reading the security status\u2026");
    case Reading::disk: return QStringLiteral("Reading the disk's SMART status\u2026");
    case Reading::none: break;
  }
  return {};
}

// The knowledge base wins over topics. "is it safe to delete com.apple.bird" gets that item's
// entry when the knowledge base knows it, not the security answer that "safe" would pick.
QString respond(const QString& question, const SystemHealthSnapshot& snapshot, const Readings& readings) {
  if (const auto entry = entryFor(question)) {
    return (entry->safeToDelete ? QStringLiteral("Safe to delete. ")
                                : QStringLiteral("Worth a second look before deleting. ")) +
           platformText(entry->explanation);
  }
  if (const auto topic = topicOf(question)) return answer(*topic, snapshot, readings);
  return platformText(
      "I can answer questions about storage, memory, CPU, junk files, security, or battery \u2014 all using this "
      "Mac's real current numbers. Try one of those, or open the relevant tab directly from the sidebar.");
}

}  // namespace morvantide::ui::vesk_answers
