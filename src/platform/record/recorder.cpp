#include "platform/record/recorder.h"

namespace vimba {

std::unique_ptr<OutputFile> Recorder::CreateFile(const std::string& path, std::string& error) {
  auto file = std::make_unique<OutputFile>();
  if (!file->Create(path, error)) return nullptr;
  return file;
}

bool Recorder::PutFileInPlace(std::string& error) {
  const bool placed = file_->Commit(error);
  file_->Discard();  // nothing left when it was placed
  return placed;
}

}  // namespace vimba
