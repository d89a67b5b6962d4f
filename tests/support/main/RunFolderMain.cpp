// The tests open the programs' files relative to the current directory ("FX/Effects.fxo",
// "appconfig.xml", "config.cfg", "Pentaro.fx") as the programs do: they run in the run
// folder of their build, however they are started.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv) {
  std::error_code error;
  std::filesystem::current_path(RUN_FOLDER, error);
  if (error) {
    std::cerr << "cannot work in the run folder " << RUN_FOLDER << ": " << error.message() << '\n';
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
