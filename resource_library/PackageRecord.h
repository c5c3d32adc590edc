#pragma once
#include <string>

class AddJournal;

// The record of the files package reads moved into the library, kept until
// they are registered: one record per process, opened by the first read that
// moves a new file in and removed when a registration succeeds. A read or
// registration that was killed leaves it for the next add or package read,
// which removes the files the registry never took in.
namespace PackageRecord {

// The open record (opened in the description folder when needed); null
// with a reason when it cannot be written.
AddJournal* open(std::string& error);
bool isOpen();
// Everything read so far is registered: the record goes.
void close();
// A registration failed: the record stays on the disk past this process
// (also past its normal end), and the next read starts a record of its own,
// so a later success here cannot take the failed one's files off the list.
void leave();

}  // namespace PackageRecord
