# lld links in about half the processor time of the default linker; used where the
# compiler can use it.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PROJECT_HAVE_LLD)
if(PROJECT_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
