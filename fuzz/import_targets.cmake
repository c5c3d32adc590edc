# The import's fuzz targets (included from fuzz/CMakeLists.txt).
nestiva_fuzz(NAME mesh SOURCES mesh_fuzz.cpp LIBS Meshloom OgreMain
  SEEDS ${CMAKE_SOURCE_DIR}/tests/data/import/stool.mesh ${CMAKE_SOURCE_DIR}/tests/data/import/fuzz_mesh)
nestiva_fuzz(NAME material SOURCES material_fuzz.cpp LIBS Meshloom
  SEEDS ${CMAKE_SOURCE_DIR}/tests/data/import/stool.material)
