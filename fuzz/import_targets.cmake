# The import's fuzz targets (included from fuzz/CMakeLists.txt).
nestiva_fuzz(NAME mesh SOURCES mesh_fuzz.cpp LIBS nestiva::Meshloom nestiva::house3d_ogre OgreMain
  SEEDS ${CMAKE_SOURCE_DIR}/tests/data/import/stool.mesh ${CMAKE_SOURCE_DIR}/tests/data/import/meshes)
nestiva_fuzz(NAME material SOURCES material_fuzz.cpp LIBS nestiva::Meshloom
  SEEDS ${CMAKE_SOURCE_DIR}/tests/data/import/stool.material)
