// Named shared memory that several processes map, as the original platform's
// named file mappings.
//
// A name is private to the current user and to the sandbox root: the object
// behind it is a POSIX shared memory object whose name is derived from the
// user id, a hash of SandboxRoot() and the name, so programs (and tests) that
// run in different sandboxes never meet.  Objects are created owner-only
// (mode 0600), and an existing object that belongs to another user is
// refused.
//
// Lifetime differs from the original platform on one point: the SharedMemory
// that created a name removes the name when it is destroyed.  From then on
// Open() no longer finds it and Create() makes a new object, but views that
// are already open stay valid and keep sharing their bytes.
//
// A SharedMemory owns its view and unmaps it when destroyed.  It is move-only;
// one instance is not synchronised, but the bytes may be used from any thread
// or process with whatever protocol the users agree on.
#ifndef WINPORT_SHARED_MEMORY_H_
#define WINPORT_SHARED_MEMORY_H_

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace winport {

class SharedMemory {
 public:
  // Creates `name` with `size` zeroed bytes, or opens it when it exists; then
  // `*already_existed` (if given) is true and the view has the existing
  // object's size, which may differ from `size`.  Nothing for a size of 0, a
  // refused object or a system failure.
  static std::optional<SharedMemory> Create(std::string_view name, std::size_t size,
                                            bool* already_existed = nullptr);
  // Opens an existing name with its size; nothing when there is none.
  static std::optional<SharedMemory> Open(std::string_view name);

  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  ~SharedMemory();

  void* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The POSIX object name behind the view, e.g. "/winport-1000-<hash>-Name"
  // (diagnostics; the file is /dev/shm plus this name).
  const std::string& object_name() const { return object_name_; }

 private:
  SharedMemory(void* data, std::size_t size, std::string object_name, bool creator, dev_t device,
               ino_t inode);
  // Maps `fd` (and closes it); `creator` removes the name when destroyed.
  static std::optional<SharedMemory> Map(int fd, std::size_t size, const std::string& object,
                                         bool creator);
  void Release();

  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::string object_name_;
  bool creator_ = false;  // removes the name when destroyed
  dev_t device_ = 0;      // identity of the object, so a creator never
  ino_t inode_ = 0;       // removes a newer object of the same name
};

}  // namespace winport

#endif  // WINPORT_SHARED_MEMORY_H_
