# The shared library exports the C interface and nothing else, with mpegDemuxGetAPIExt as a second name of
# mp2DemuxGetAPIExt.

if(WIN32)
    set(export_list ${CMAKE_CURRENT_LIST_DIR}/exports.def)
    target_sources(kv_demux_mp2 PRIVATE ${export_list})
else()
    set(export_list ${CMAKE_CURRENT_LIST_DIR}/exports.map)
    target_link_options(kv_demux_mp2 PRIVATE
                        LINKER:--version-script=${export_list} LINKER:--defsym=mpegDemuxGetAPIExt=mp2DemuxGetAPIExt)
    set_target_properties(kv_demux_mp2 PROPERTIES LINK_DEPENDS ${export_list})
endif()
