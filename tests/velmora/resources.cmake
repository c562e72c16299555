velmora_add_test(test_resources
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/resources/resources_test.cpp
  DEPS velmora_resources Qt6::Svg Qt6::Widgets)

# Renders contact sheets of the icons and a sample window in each theme, for looking
# at the set: velmora_style_preview sheet <style> <out.png> | window <theme> <out.png>
add_executable(velmora_style_preview ${CMAKE_CURRENT_LIST_DIR}/resources/style_preview.cpp)
target_link_libraries(velmora_style_preview PRIVATE velmora_resources Qt6::Svg Qt6::Widgets)
