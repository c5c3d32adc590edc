#pragma once
// Export packages ("nvsx"): resources with everything they consist of.
//
// The file (integers unsigned 32-bit little-endian):
//   0   4  "nvsx"
//   4   1  0
//   5   3  reserved
//   8   4  16, the header size
//   12  4  index offset = 16 + the sum of all body lengths
//   16  .. the bodies of the file entries in entry order, back to back
//   index offset .. end: the compressed index (see PackageIndex)
// A body is the file unchanged when its extension is in the picture set,
// else its compressed form (platform/compress/CompressedForm.h): the original
// length as 4 bytes, then a zlib stream. The index uses the same form.
#include "resource_library/PackageIndex.h"
#include "resource_library/ResourceFileEntry.h"

#include <set>
#include <string>

class IProgressRateBase;
class PictureExtensionSet;
class ResourceMag;

using VisitedResourceSet = std::set<std::string>;

// The process-wide set of resources visited while an entry list is collected.
VisitedResourceSet& visitedResourceSet();

// The resource's marker followed by its file list.
void appendResourceGroup(ResourceMag& mag, const std::string& name, ResourceFileList& out);
// Appends the groups of the resources that `name` uses (not yet visited),
// then its own group.
void collectFilesOfResource(ResourceMag& mag, VisitedResourceSet& visited, const std::string& name,
                            ResourceFileList& out);
// The entry list of a package of these resources: each group once, a used
// resource before the resource that uses it.
ResourceFileList collectResourceFiles(ResourceMag& mag, VisitedResourceSet& visited,
                                      const std::vector<std::string>& names);

// The entry list of a scene's package that travels without the resources it
// uses: the scene's marker, its first two entries and its other files, each
// used resource once as a reference (-2, no body); those resources travel in
// packages of their own.
ResourceFileList collectSceneFiles(ResourceMag& mag, VisitedResourceSet& visited, const std::string& name);

// Writes the package. False, with no package left behind, when an entry
// breaks the package rules or a file cannot be read.
bool writeResourcePackage(const ResourceFileList& entries, const PictureExtensionSet& pictures,
                          const std::string& packagePath, IProgressRateBase* progress);

// Reads a package into the library: every body is extracted into a temporary
// file beside its target, and only when the whole package read are they
// renamed into place (files of groups the library already
// has are not overwritten). A package that breaks any rule is refused with
// "文件被损坏！" and changes nothing. The progress sink is hidden on every
// outcome. `entries` gets the entry list of a package that was read.
bool readResourcePackage(ResourceMag& mag, const std::string& packagePath, IProgressRateBase* progress,
                         const PictureExtensionSet& pictures, ResourceFileList& entries);

// Reads and checks a package's header and index without extracting anything
// and without a library (so folder ids are not checked against one).
bool readResourcePackageIndex(const std::string& packagePath, std::vector<PackageIndex::Entry>& index);

// Registers the groups of a package that was read, passing over the ones the
// library has filed and knows already. False when any registration failed.
bool registerPackageResources(ResourceMag& mag, const ResourceFileList& entries);

// Why the last write or read of this thread failed ("" after a success).
const std::string& lastPackageError();
