#include "platform/defaults_store.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <utility>
#include <vector>

#include "core/base64.h"
#include "core/utf8.h"
#include "platform/defaults_keys.h"

namespace morvantide::platform {
namespace {

using nlohmann::json;

std::string_view asText(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// JSON holds only UTF-8, and a key or a text may be a file name that is not: such a text is
// written readable (core/utf8.h) where it goes, with its exact bytes in Base64 under the member
// named here, which is what this version reads back. Versions before it read the readable form.
std::string bytesMember(std::string_view member) { return std::string(member) + "Bytes"; }

// Puts `text` under `member` of `node`, readable, with its bytes beside it when it is not UTF-8.
void putText(json& node, std::string_view member, std::string_view text) {
  node[std::string(member)] = escapingInvalidUtf8(text);
  if (!isValidUtf8(text)) node[bytesMember(member)] = toBase64(text);
}

// The exact bytes kept beside `member` of `node`, when it has them.
std::optional<std::string> keptBytes(const json& node, std::string_view member) {
  if (!node.is_object()) return std::nullopt;
  const auto bytes = node.find(bytesMember(member));
  if (bytes == node.end() || !bytes->is_string()) return std::nullopt;
  return fromBase64(bytes->get<std::string>());
}

// Each value is kept as {"type": ..., "value": ...} so that its type survives a restart.
json encode(const DefaultsValue& value) {
  struct Visitor {
    json operator()(bool v) const { return {{"type", "bool"}, {"value", v}}; }
    json operator()(std::int64_t v) const { return {{"type", "integer"}, {"value", v}}; }
    json operator()(double v) const { return {{"type", "double"}, {"value", v}}; }
    json operator()(const std::string& v) const {
      json node{{"type", "string"}};
      putText(node, "value", v);
      return node;
    }
    json operator()(SystemTime v) const {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(v.time_since_epoch()).count();
      return {{"type", "date"}, {"value", static_cast<std::int64_t>(ns)}};
    }
    json operator()(const Bytes& v) const { return {{"type", "bytes"}, {"value", toBase64(asText(v))}}; }
  };
  return std::visit(Visitor{}, value);
}

std::optional<DefaultsValue> decode(const json& node) {
  if (!node.is_object() || !node.contains("type") || !node.contains("value")) return std::nullopt;
  const auto& type = node["type"];
  const auto& value = node["value"];
  if (type == "bool" && value.is_boolean()) return value.get<bool>();
  if (type == "integer" && value.is_number_integer()) return value.get<std::int64_t>();
  if (type == "double" && value.is_number()) return value.get<double>();
  if (type == "string") {
    if (auto bytes = keptBytes(node, "value")) return std::move(*bytes);
    if (value.is_string()) return value.get<std::string>();
  }
  if (type == "date" && value.is_number_integer()) {
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::nanoseconds(value.get<std::int64_t>())));
  }
  if (type == "bytes" && value.is_string()) {
    if (auto bytes = fromBase64(value.get<std::string>())) return Bytes(bytes->begin(), bytes->end());
  }
  return std::nullopt;
}

template <typename T>
std::optional<T> typed(const std::optional<DefaultsValue>& value) {
  if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
  return std::nullopt;
}

template <typename T>
T storedOrDefault(const std::optional<DefaultsValue>& stored, std::string_view key) {
  if (auto value = typed<T>(stored)) return *value;
  if (auto value = typed<T>(defaultValue(key))) return *value;
  return T{};
}

}  // namespace

std::filesystem::path defaultsFileIn(const std::filesystem::path& configHome) {
  return configHome / "morvantide" / "defaults.json";
}

namespace {

// The settings file itself: where a link at `file` leads, as a dotfile manager links a file kept
// elsewhere into place. The link stays the user's; reads and writes go to the file it names.
std::filesystem::path settingsFile(const FileSystem& fs, std::filesystem::path file) {
  const auto status = fs.status(file, FollowLinks::no);
  if (!status || status->type != FileType::symlink) return file;
  auto target = fs.resolve(file);
  return target ? std::move(*target) : file;
}

}  // namespace

DefaultsStore::DefaultsStore(const FileSystem& fs, std::filesystem::path file, SystemTime now)
    : fs_(fs), file_(settingsFile(fs, std::move(file))) {
  // A process that died while it wrote left its new file beside ours; the file itself is whole.
  removeLeftoversOfAtomicWrites(fs_, file_);
  std::string reason;
  if (load(reason)) return;
  // Another process may have written a good file meanwhile: look again while no writer can
  // replace it (writers hold a shared lock on the folder), so that only what is unusable moves.
  const auto alone = fs_.lock(file_.parent_path(), LockKind::exclusive, LockWait::untilFree);
  if (load(reason)) return;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm today{};
  ::localtime_r(&seconds, &today);
  unusable_ = UnusableFile{std::move(reason), moveAside(fs_, file_, today)};
}

bool DefaultsStore::load(std::string& reason) {
  values_.clear();
  unreadable_.clear();
  auto text = fs_.readFile(file_);
  if (!text) {
    if (text.error().code == ENOENT) return true;
    reason = text.error().message;
    return false;
  }
  json document;
  try {
    document = json::parse(*text);
  } catch (const json::exception& error) {
    reason = error.what();
    return false;
  }
  if (!document.is_object()) {
    reason = std::string("the file holds a JSON ") + document.type_name() + ", not an object of settings";
    return false;
  }
  for (const auto& [member, node] : document.items()) {
    const std::string key = keptBytes(node, "key").value_or(member);
    if (auto value = decode(node)) {
      values_.emplace(key, std::move(*value));
    } else {
      unreadable_.emplace(key, node.dump());
    }
  }
  return true;
}

std::optional<DefaultsValue> DefaultsStore::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool DefaultsStore::boolValue(std::string_view key) const { return storedOrDefault<bool>(object(key), key); }
std::int64_t DefaultsStore::integerValue(std::string_view key) const {
  return storedOrDefault<std::int64_t>(object(key), key);
}
double DefaultsStore::doubleValue(std::string_view key) const { return storedOrDefault<double>(object(key), key); }
std::string DefaultsStore::stringValue(std::string_view key) const {
  return storedOrDefault<std::string>(object(key), key);
}
std::optional<SystemTime> DefaultsStore::dateValue(std::string_view key) const { return typed<SystemTime>(object(key)); }
std::optional<Bytes> DefaultsStore::bytesValue(std::string_view key) const { return typed<Bytes>(object(key)); }

Status DefaultsStore::set(std::string_view key, DefaultsValue value) {
  Status status;
  {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    forgetUnreadableLocked(key);
    status = saveLocked();
  }
  notify(std::string(key));
  return status;
}

Status DefaultsStore::remove(std::string_view key) {
  Status status;
  {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    const auto kept = unreadable_.find(key);
    if (found == values_.end() && kept == unreadable_.end()) return {};
    if (found != values_.end()) values_.erase(found);
    if (kept != unreadable_.end()) unreadable_.erase(kept);
    status = saveLocked();
  }
  notify(std::string(key));
  return status;
}

Status DefaultsStore::update(std::string_view key, const Change& change) {
  Status status;
  {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    std::optional<DefaultsValue> stored;
    if (found != values_.end()) stored = found->second;
    auto changed = change(stored);
    if (changed) {
      values_.insert_or_assign(std::string(key), std::move(*changed));
      forgetUnreadableLocked(key);
    } else if (found != values_.end()) {
      values_.erase(found);
    } else {
      return {};
    }
    status = saveLocked();
  }
  notify(std::string(key));
  return status;
}

void DefaultsStore::forgetUnreadableLocked(std::string_view key) {
  if (const auto kept = unreadable_.find(key); kept != unreadable_.end()) unreadable_.erase(kept);
}

Status DefaultsStore::saveLocked() const {
  // The unusable file is still where the store's file goes: it is the user's, not ours to replace.
  if (unusable_ && !unusable_->movedTo) return unusable_->movedTo.error();
  std::vector<std::pair<std::string_view, json>> nodes;
  for (const auto& [key, text] : unreadable_) nodes.emplace_back(key, json::parse(text, nullptr, false));
  for (const auto& [key, value] : values_) nodes.emplace_back(key, encode(value));
  json document = json::object();
  // A key that is not UTF-8 goes under its readable form, with its bytes in the node. The keys
  // that are UTF-8 take their own names first; a readable form one of them already has (or another
  // such key's) gets " (2)", " (3)", ...: the bytes in the node say which key it is.
  for (auto& [key, node] : nodes) {
    if (isValidUtf8(key)) document[std::string(key)] = std::move(node);
  }
  for (auto& [key, node] : nodes) {
    if (isValidUtf8(key)) continue;
    node[bytesMember("key")] = toBase64(key);
    const std::string readable = escapingInvalidUtf8(key);
    std::string member = readable;
    for (int n = 2; document.contains(member); ++n) member = readable + " (" + std::to_string(n) + ")";
    document[member] = std::move(node);
  }
  if (auto status = fs_.createDirectories(file_.parent_path()); !status) return status;
  // Every text is UTF-8 by now; the handler only keeps a write from ever throwing.
  return writeFileAtomically(fs_, file_, document.dump(2, ' ', false, json::error_handler_t::replace));
}

int DefaultsStore::subscribe(Observer observer) {
  std::lock_guard lock(observersMutex_);
  const int token = nextToken_++;
  observers_.emplace(token, std::move(observer));
  return token;
}

void DefaultsStore::unsubscribe(int token) {
  std::lock_guard lock(observersMutex_);
  observers_.erase(token);
}

void DefaultsStore::notify(const std::string& key) {
  std::vector<Observer> current;
  {
    std::lock_guard lock(observersMutex_);
    for (const auto& [token, observer] : observers_) current.push_back(observer);
  }
  for (const auto& observer : current) observer(key);
}

}  // namespace morvantide::platform
