#pragma once

#include <map>
#include <string>
#include <vector>

#include <tundrel/model/TPatch.hpp>

namespace tundrel {

// The patches of one model keyed by name, and the length of one coordinate unit in
// kilometres. The collection owns its patches. Every visit of all patches goes in
// name order (std::string ordering: bytes as unsigned values, a prefix first).
class TPatches {
 public:
  TPatches() = default;
  ~TPatches();
  TPatches(const TPatches&) = delete;
  TPatches& operator=(const TPatches&) = delete;

  // Takes the patch over; a patch already stored under its name is deleted.
  void AddPatch(TPatch* patch);
  // The stored patch itself, still owned by the collection.
  // Throws "Patch does not exist" when no patch has the name.
  TPatch* GetPatch(std::string name) const;
  bool PatchExists(std::string name) const;
  std::vector<std::string> GetNames() const;
  long GetNumPatches() const { return static_cast<long>(patches.size()); }
  // Throws "Year does not exist" at the first patch, in name order, lacking the year.
  std::vector<double> GetPatchSizes(long year) const;
  // New copies of every patch's point; the caller owns them.
  std::vector<TPoint*> GetCoordinates() const;
  double GetResolution() const { return resolution; }
  void SetResolution(double resolution) { this->resolution = resolution; }
  // Years that belong to the collection's series even where no patch holds one: a year
  // of a table whose rows are all NA, an empty layer of a raster. Kept ascending, without
  // repeats.
  void SetTimeSteps(std::vector<long> years);
  const std::vector<long>& GetTimeSteps() const { return timeSteps; }
  // The patches in name order; read-only view for sweeps.
  const std::map<std::string, TPatch*>& GetPatchMap() const { return patches; }

 private:
  std::map<std::string, TPatch*> patches;
  double resolution = 1.0;
  std::vector<long> timeSteps;
};

}  // namespace tundrel
