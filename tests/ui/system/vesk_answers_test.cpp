#include "ui/system/vesk_answers.h"

#include <gtest/gtest.h>

namespace morvantide::ui::vesk_answers {
namespace {

const QString kSecurity = QStringLiteral(
    "Check the Security tab for live disk encryption and firewall status, and Malware Scan for a check of your launch "
    "items. Both read real status from Linux, not estimates.");
const QString kFallback = QStringLiteral(
    "I can answer questions about storage, memory, CPU, junk files, security, or battery \u2014 all using this "
    "computer's real current numbers. Try one of those, or open the relevant tab directly from the sidebar.");

services::SystemHealthSnapshot snapshot() {
  services::SystemHealthSnapshot figures;
  figures.storageUsedFraction = 0.537;
  figures.storageFreeBytes = 1'500'000'000;
  figures.memoryUsedFraction = 0.29;
  figures.cpuUsageFraction = 0.999;
  figures.batteryFraction = 0.856;
  figures.isCharging = true;
  figures.junkFilesBytes = 20'000'000;
  return figures;
}

TEST(VeskAnswers, KnownItemsFirstThenTheFirstTopicThenTheFallback) {
  const QString storage = QStringLiteral(
      "Storage is 53% used, with 1.5 GB free. Open Storage Analyzer to see which folders are using the most space.");
  const QString memory = QStringLiteral(
      "Memory is 28% used right now. If that feels high, Memory Optimizer shows which apps are using the most and lets "
      "you quit them safely.");
  const QString processor = QStringLiteral(
      "CPU usage is currently 99%. CPU Monitor shows live per-process usage if something specific is spiking it.");
  const QString junk = QStringLiteral(
      "Smart Clean found 20 MB of caches and logs in your home folder last scan. Nothing gets deleted permanently "
      "\u2014 Smart Clean moves things to the Trash so you can always recover them.");
  const QString battery =
      QStringLiteral("Battery is at 85% and charging. The Battery tab also shows cycle count and health percentage.");
  const std::pair<const char*, QString> cases[] = {
      // The knowledge base answers before every topic, whatever else the question holds.
      // Places a Mac has and Linux has not are named where Linux keeps the like, or said to be missing.
      {"what is DERIVEDDATA",
       QStringLiteral("Safe to delete. DerivedData is where Xcode builds on a Mac; Linux has none. Here ccache, "
                      "clangd and your IDE keep build artifacts and indexes in ~/.cache \u2014 Deep Clean lists "
                      "them, and they are rebuilt on your next build, though that next build will be slower than "
                      "usual.")},
      {"is it safe to delete com.apple.bird",
       QStringLiteral("Safe to delete. com.apple.bird is the iCloud Drive cache of a Mac. Linux has no such folder, "
                      "so nothing of it is on this computer.")},
      {"is my docker folder safe?", QStringLiteral("Worth a second look before deleting. Docker Desktop's data can "
                                                   "include images and containers you still want. I'd be cautious "
                                                   "here \u2014 review what's listed before removing; unlike most "
                                                   "caches, this can hold actual data you built and haven't pushed "
                                                   "anywhere else.")},
      // A place in the cache folder is a cache, not a question about the junk total: the thumbnails
      // by name, any other as an application's cache.
      {"is it safe to delete ~/.cache/thumbnails",
       QStringLiteral("Safe to delete. These are the small previews of your pictures, videos and documents that file "
                      "managers and image viewers keep in ~/.cache/thumbnails. Safe to delete \u2014 they're drawn "
                      "again as you browse your folders, which can be a little slower the first time.")},
      {"Is it safe to delete .cache/fontconfig?",
       QStringLiteral("Safe to delete. A per-app cache folder, named after that app. Apps use caches to store "
                      "temporary data that speeds them up \u2014 safe to delete, the app rebuilds whatever it actually "
                      "needs.")},
      // Topics in their order, words found anywhere, in any letter case.
      {"my memory and my disk", storage},
      {"out of SPACE?", storage},
      {"how much ram", memory},
      {"that program folder", memory},
      {"why so SLOW", processor},
      {"clean up", junk},
      {"is this unsafe", kSecurity},
      {"any malware?", kSecurity},
      {"battery", battery},
      {"hello there", kFallback},
      {"   ", kFallback},
  };
  for (const auto& [question, answer] : cases)
    EXPECT_EQ(respond(QString::fromUtf8(question), snapshot()), answer) << question;
}

// Questions about encryption, the firewall and the disk's health name the disk too: they are
// answered from their readings, never with the storage figures, and a reading that could not be
// made is said to be missing.
// The readings of a security status with these states, and of a disk with this SMART status.
Readings security(std::optional<bool> encrypted, std::optional<bool> firewall) {
  Readings readings;
  readings.security.emplace();
  readings.security->fileVaultEnabled = encrypted;
  readings.security->firewallEnabled = firewall;
  return readings;
}
Readings disk(std::optional<std::string> smartStatus) {
  Readings readings;
  readings.disk.emplace();
  readings.disk->smartStatus = std::move(smartStatus);
  return readings;
}

// Questions about encryption, the firewall and the disk's health name the disk too: they are
// answered from their readings, never with the storage figures, and a reading that could not be
// made is said to be missing.
TEST(VeskAnswers, EncryptionTheFirewallAndTheDisksHealthAreAnsweredFromTheirReadings) {
  const QString live = QStringLiteral(" The Security tab shows it live.");
  const QString details = QStringLiteral(" SSD Health shows the details.");
  const QString encryptionUnknown = "I couldn't tell whether the disk that holds / is encrypted." + live;
  const std::tuple<const char*, Readings, QString> cases[] = {
      {"Is my disk encrypted?", security(true, std::nullopt),
       "Disk encryption is on: the disk that holds / is encrypted." + live},
      {"is my disk encrypted", security(false, true),
       "Disk encryption is off: the disk that holds / is not encrypted. On Linux, encryption is chosen when the system "
       "is installed." + live},
      {"encryption?", security(std::nullopt, true), encryptionUnknown},
      {"encryption?", Readings{}, encryptionUnknown},
      {"is the FIREWALL on", security(true, false), "The firewall is off." + live},
      {"firewall", security(true, std::nullopt),
       "I couldn't tell whether the firewall is on: only ufw's settings can be read without administrator rights." +
           live},
      {"disk health", disk("Verified"), "Your disk reports no fault: its SMART status is Verified." + details},
      {"is my ssd failing", disk("Failing"),
       "Your disk reports that it is failing \u2014 back up your files now." + details},
      {"SMART status?", disk(std::nullopt),
       "I couldn't read your disk's SMART status: UDisks is not running, or the drive has none." + details},
  };
  for (const auto& [question, readings, answer] : cases) {
    EXPECT_EQ(respond(QString::fromUtf8(question), snapshot(), readings), answer) << question;
  }
  EXPECT_EQ(readingFor("Is my disk encrypted?"), Reading::security);
  EXPECT_EQ(readingFor("firewall"), Reading::security);
  EXPECT_EQ(readingFor("ssd"), Reading::disk);
  EXPECT_EQ(readingFor("how much disk space"), Reading::none);
  EXPECT_EQ(readingFor("is it safe to delete ~/.cache/thumbnails"), Reading::none);
}

TEST(VeskAnswers, BatteryAnswerFollowsChargingAndAMissingBattery) {
  auto figures = snapshot();
  figures.isCharging = false;
  EXPECT_EQ(respond("battery?", figures),
            "Battery is at 85%. The Battery tab also shows cycle count and health percentage.");
  figures.batteryFraction.reset();
  EXPECT_EQ(respond("battery?", figures),
            "I couldn't read a battery on this computer \u2014 likely a desktop without one.");
}

TEST(VeskAnswers, FiguresThatAreNoNumbersAreNotShownAsOne) {
  auto figures = services::SystemHealthSnapshot::zero();
  figures.storageUsedFraction = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(respond("disk", figures).startsWith("Storage is \u2014 used, with 0 bytes free."));
  EXPECT_TRUE(respond("cpu", services::SystemHealthSnapshot::zero()).startsWith("CPU usage is currently 0%."));
}

TEST(VeskAnswers, TheGreetingNamesThisComputerAndPlacesItHas) {
  EXPECT_EQ(greeting(),
            "Hi, I'm Vesk. Ask me things like \"is it safe to delete ~/.npm/_cacache\" or \"what is node_modules\", "
            "or ask about your storage, memory, CPU, junk files, or security \u2014 I'll use this computer's real "
            "numbers, not guesses.");
  // What the greeting suggests is answered from the knowledge base.
  for (const char* question : {"is it safe to delete ~/.npm/_cacache", "what is node_modules"}) {
    EXPECT_TRUE(respond(QString::fromUtf8(question), snapshot()).startsWith(QStringLiteral("Safe to delete. ")))
        << question;
  }
}

}  // namespace
}  // namespace morvantide::ui::vesk_answers
