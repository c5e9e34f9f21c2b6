// A picture of the board for a person to look at: feeds the simulated
// broadcaster's sample board (one shape of every kind, a JPEG picture and the
// pointer among them), cut into fragments, to the board popup as the stream
// would, and saves what its view paints as a PNG file.
//
//   talkwave-board-snapshot [file]     (default: ./board.png)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board_dialog.h"
#include "board_records.h"
#include "winport/os/file_system.h"

int main(int argc, char** argv) {
  const std::filesystem::path file = argc > 1 ? argv[1] : "board.png";
  talkwave::BoardDialog board;
  board.Create(winport::MAKELONG(400, 340));
  const std::vector<broadcast_sim::BoardShape> sample = broadcast_sim::SampleBoard();
  std::uint32_t id = 0;
  for (const broadcast_sim::BoardShape& shape : sample) {
    for (const std::string& fragment : broadcast_sim::SplitBoardMessage(broadcast_sim::EncodeBoardShape(shape), ++id, 256)) {
      board.AppendFragment({reinterpret_cast<const std::uint8_t*>(fragment.data()), fragment.size()});
    }
  }
  const winport::Bitmap picture = board.Snapshot();
  board.Destroy();
  if (file.has_parent_path()) {
    if (const winport::FileStatus made = winport::GetFileSystem().CreateFolders(file.parent_path()); !made.ok()) {
      std::fprintf(stderr, "%s\n", made.ToString().c_str());
      return 1;
    }
  }
  const winport::FileStatus saved =
      winport::GetFileSystem().WriteFileAtomically(file, picture.EncodePng(), winport::FileMode::kShared);
  if (!saved.ok()) {
    std::fprintf(stderr, "%s\n", saved.ToString().c_str());
    return 1;
  }
  std::printf("board snapshot: %s (%d x %d, %zu shapes)\n", file.c_str(), picture.width(), picture.height(),
              board.shape_count());
  return board.shape_count() == sample.size() ? 0 : 1;
}
