#include "resource_library/ResourcePackage.h"

#include "resource_library/IMaterialScriptLoader.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/PackageRecord.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/AddTransaction.h"

// Each group: the resource name follows its marker, then its description;
// references (-2) to resources the group uses are passed over.
// Both library files are saved once, after all groups.
bool registerPackageResources(ResourceMag& mag, const ResourceFileList& entries)
{
    ResourceRegistry& registry = mag.registry();
    registry.beginBatch();
    mag.folders().beginBatch();
    bool ok = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].isMarker())
            continue;
        if (i + 2 >= entries.size() || !entries[i + 1].hasBody() || !entries[i + 2].hasBody()) {
            ok = false;
            continue;
        }
        const std::string& name = entries[i + 1].name;
        if (mag.isFiledAndKnown(name))
            continue;
        ok = registry.registerImported(entries[i + 2].name, name) && ok;
        auto object = registry.getResourceProperty(name);
        ok = object && mag.addResourceToFolder(name, object->getObjectType()) && ok;
        mag.notifyChange();
        for (std::size_t j = i + 3; j < entries.size() && !entries[j].isMarker(); ++j) {
            if (!entries[j].hasBody())
                continue;  // a resource the group uses, registered by its own package
            const std::string& file = entries[j].name;
            if (PictureExtensionSet::extensionOf(file) == "material" && !registry.hasResource(file) &&
                mag.materialScriptLoader())
                mag.materialScriptLoader()->loadMaterialScript(file);
            if (!registry.importedNames().count(file))
                ok = registry.addImportedName(file, false) && ok;
        }
    }
    ok = mag.folders().endBatch() && ok;
    ok = registry.endBatch() && ok;
    LibraryWrite::step("registered");
    // After a failure the record stays: once this process has ended, the next
    // add removes the files the registry did not take in.
    if (ok)
        PackageRecord::close();
    else
        PackageRecord::leave();
    return ok;
}
