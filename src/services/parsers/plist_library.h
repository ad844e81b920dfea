#pragma once

#include <plist/plist.h>

namespace morvantide::services {

// libplist, opened the first time a property list is read rather than with the program: a Linux
// desktop keeps few, and the first window reads none. Only the declarations of its header are
// used; each function is looked up as the library opens. Thread-safe.
struct PlistLibrary {
  // The opened library; none when it cannot be opened or lacks a function.
  static const PlistLibrary* get();

  decltype(&plist_array_get_item) arrayGetItem = nullptr;
  decltype(&plist_array_get_size) arrayGetSize = nullptr;
  decltype(&plist_dict_get_item) dictGetItem = nullptr;
  decltype(&plist_dict_new_iter) dictNewIter = nullptr;
  decltype(&plist_dict_next_item) dictNextItem = nullptr;
  decltype(&plist_free) free = nullptr;
  decltype(&plist_from_bin) fromBin = nullptr;
  decltype(&plist_from_xml) fromXml = nullptr;
  decltype(&plist_get_node_type) getNodeType = nullptr;
  decltype(&plist_get_string_ptr) getStringPtr = nullptr;
};

}  // namespace morvantide::services
