// A program outside the project that finds the installed library and uses the toolkit.
#include <iostream>
#include <memory>
#include <sstream>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/mpfile/TMPParser.hpp>

int main() {
  using namespace tundrel;
  std::istringstream in("Pop 1,1,2\nPop 2,3,4\nMigration\nPop. ALL\n10\nPop. 1\n10\nPop. 2\n30\n");
  std::unique_ptr<TPatches> patches(TMPParser::LoadMP(in, 2000));
  std::unique_ptr<TPoint> centre(TCentroidTools::WeightedMeans(patches.get(), 2000));
  const TPatches& loaded = *patches;
  std::cout << loaded.GetNumPatches() << " patches, centre " << centre->X() << "," << centre->Y()
            << "\n";
  return loaded.GetNumPatches() == 2 && centre->X() == 2.5 && centre->Y() == 3.5 ? 0 : 1;
}
