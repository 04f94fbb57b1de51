#include "platform/record/recorder.h"

namespace vimba {

std::shared_ptr<OutputFile> Recorder::CreateFile(const std::string& path, std::string& error) {
  auto file = std::make_shared<OutputFile>();
  if (!file->Create(path, error)) return nullptr;
  return file;
}

bool Recorder::PutFileInPlace(std::string& error) {
  if (!file_) return false;
  const bool placed = file_->Commit(error);
  file_->Discard();  // nothing left when it was placed
  file_.reset();
  return placed;
}

}  // namespace vimba
