/*
 * Opens libplist by the name the build supplies and fills the function table with every symbol the
 * property-list parser calls. The loading and caching happen in functionsOnDemand; this file
 * supplies only the library name and the list of lookups.
 */
#include "services/parsers/plist_library.h"

#include "core/library_on_demand.h"

namespace morvantide::services {

const PlistLibrary* PlistLibrary::get() {
  // The library the build found, by the name it is loaded by (the build sets it).
  return functionsOnDemand<PlistLibrary>(
      MORVANTIDE_PLIST_LIBRARY, [](const LibraryOnDemand& library, PlistLibrary& functions) {
        // The && chain stops at the first name that cannot be found and reports false, leaving the
        // later pointers null. Per the header, get() is then none rather than a partly filled
        // table.
        return library.lookUp("plist_array_get_item", functions.arrayGetItem) &&
               library.lookUp("plist_array_get_size", functions.arrayGetSize) &&
               library.lookUp("plist_dict_get_item", functions.dictGetItem) &&
               library.lookUp("plist_dict_new_iter", functions.dictNewIter) &&
               library.lookUp("plist_dict_next_item", functions.dictNextItem) &&
               library.lookUp("plist_free", functions.free) &&
               library.lookUp("plist_from_bin", functions.fromBin) &&
               library.lookUp("plist_from_xml", functions.fromXml) &&
               library.lookUp("plist_get_node_type", functions.getNodeType) &&
               library.lookUp("plist_get_string_ptr", functions.getStringPtr);
      });
}

}  // namespace morvantide::services
