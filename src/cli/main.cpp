#include "cli/commands.h"
#include "cli/interrupt_cleanup.h"

#ifdef VEK_CLI_WITH_PICTURES
#include "cli/offscreen_pictures.h"
#include "cli/summary_command.h"
#endif

int main(int argc, char** argv) {
  vek::cli::RemoveTemporariesOnInterrupt();
#ifdef VEK_CLI_WITH_PICTURES
  vek::cli::COffscreenPictureSource pictures;
  vek::cli::SetSummaryPictureSource(&pictures);
  const int code = vek::cli::CliMain(argc, argv);
  vek::cli::SetSummaryPictureSource(nullptr);
  return code;
#else
  return vek::cli::CliMain(argc, argv);
#endif
}
