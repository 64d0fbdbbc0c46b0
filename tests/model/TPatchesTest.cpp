/*
 * Tests for the patch collection, which takes ownership of patches passed as raw pointers, keys
 * them by exact name and reports names, sizes for a year and coordinates in byte order of those
 * names. Each test builds a collection, adds patches with AddPatch and, where needed, SetYear,
 * then checks the getters. GetCoordinates hands back new points that the caller must delete. The
 * last test reads everything through a const reference, so each getter it calls must be
 * const-qualified for the file to compile.
 */
#include <tundrel/model/TPatches.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ErrorMessage.hpp"

namespace tundrel {

// An empty collection gives empty vectors, even for a year that no patch holds. Its resolution
// defaults to 1.0.
TEST(TPatches, EmptyCollection) {
  TPatches patches;
  EXPECT_EQ(patches.GetNumPatches(), 0);
  EXPECT_TRUE(patches.GetNames().empty());
  EXPECT_TRUE(patches.GetPatchSizes(2000).empty());
  EXPECT_TRUE(patches.GetCoordinates().empty());
  EXPECT_EQ(patches.GetResolution(), 1.0);
}

// The order is plain byte comparison: uppercase sorts before lowercase, "a10" comes before "a9"
// because '1' < '9', and "Pop" precedes "Pop 10" as its prefix.
TEST(TPatches, NamesInByteOrder) {
  TPatches patches;
  for (const char* name : {"b", "B", "a10", "a9", "Pop 2", "Pop 10", "Pop"})
    patches.AddPatch(new TPatch(name, "", 0, 0));
  EXPECT_EQ(patches.GetNames(),
            (std::vector<std::string>{"B", "Pop", "Pop 10", "Pop 2", "a10", "a9", "b"}));
}

// A second patch with the same name takes the first one's place, so the count stays at 1 and X
// reads 2.
TEST(TPatches, AddingTheSameNameReplaces) {
  TPatches patches;
  patches.AddPatch(new TPatch("A", "", 1, 1));
  patches.AddPatch(new TPatch("A", "", 2, 2));
  EXPECT_EQ(patches.GetNumPatches(), 1);
  EXPECT_EQ(patches.GetPatch("A")->GetX(), 2);
}

// Names match exactly, so a trailing blank or a different case finds nothing, and GetPatch fails
// with the text below.
TEST(TPatches, MissingPatchThrowsText) {
  TPatches patches;
  patches.AddPatch(new TPatch("A", "", 0, 0));
  EXPECT_FALSE(patches.PatchExists("A "));
  EXPECT_TRUE(patches.PatchExists("A"));
  EXPECT_EQ(ErrorMessage([&] { patches.GetPatch("a"); }), "Patch does not exist");
}

// Results follow name order, not insertion order. B is added first, yet A's size 3 is listed
// first.
TEST(TPatches, PatchSizesAndCoordinatesInNameOrder) {
  TPatches patches;
  auto* b = new TPatch("B", "", 2, 20);
  auto* a = new TPatch("A", "", 1, 10);
  b->SetYear(2000, 5);
  a->SetYear(2000, 3);
  patches.AddPatch(b);
  patches.AddPatch(a);
  EXPECT_EQ(patches.GetPatchSizes(2000), (std::vector<double>{3, 5}));
  // The returned points are copies owned by the caller. Setting one X to 99 leaves patch A at 1,
  // and the loop deletes them.
  std::vector<TPoint*> points = patches.GetCoordinates();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->Y(), 10);
  EXPECT_EQ(points[1]->X(), 2);
  points[0]->X() = 99;
  EXPECT_EQ(a->GetX(), 1);
  for (TPoint* point : points)
    delete point;

  // Once the patches hold different years, asking for a year that any one of them lacks fails as a
  // whole rather than skipping that patch.
  a->SetYear(2001, 1);
  b->SetYear(2002, 1);
  EXPECT_EQ(ErrorMessage([&] { patches.GetPatchSizes(2001); }), "Year does not exist");
}

// Everything a reader needs works through const references.
TEST(TPatches, ReadThroughConstReferences) {
  TPatches owner;
  owner.SetResolution(2.5);
  auto* added = new TPatch("A", "label", 1, 2);
  added->SetYear(2000, 5);
  owner.AddPatch(added);
  const TPatches& patches = owner;
  EXPECT_EQ(patches.GetNumPatches(), 1);
  EXPECT_EQ(patches.GetResolution(), 2.5);
  EXPECT_TRUE(patches.PatchExists("A"));
  EXPECT_EQ(patches.GetNames(), std::vector<std::string>{"A"});
  EXPECT_EQ(patches.GetPatchSizes(2000), std::vector<double>{5});
  EXPECT_EQ(patches.GetPatchMap().size(), 1u);
  std::vector<TPoint*> points = patches.GetCoordinates();
  ASSERT_EQ(points.size(), 1u);
  const TPoint& point = *points[0];
  EXPECT_EQ(point.X(), 1);
  // Diff of a point with itself gives a zero offset and Distance gives 0. The new point from Diff
  // is owned by the unique_ptr.
  std::unique_ptr<TPoint> moved(point.Diff(points[0]));
  EXPECT_EQ(moved->Y(), 0);
  EXPECT_EQ(point.Distance(points[0]), 0);
  delete points[0];

  const TPatch& patch = *patches.GetPatch("A");
  EXPECT_EQ(patch.GetName(), "A");
  EXPECT_EQ(patch.GetLabel(), "label");
  EXPECT_EQ(patch.GetY(), 2);
  EXPECT_TRUE(patch.HasYear(2000));
  EXPECT_EQ(patch.GetYear(2000), 5);
  EXPECT_EQ(patch.GetYearList(), std::vector<long>{2000});
  EXPECT_EQ(patch.GetMinYear(), patch.GetMaxYear());
  EXPECT_EQ(patch.GetPopulations().size(), 1u);
  // Clone gives an owned copy. FindYear returns a pointer to the stored value, so dereferencing it
  // reads 5.
  std::unique_ptr<TPatch> copy(patch.Clone());
  EXPECT_EQ(*copy->FindYear(2000), 5);
}

}  // namespace tundrel
