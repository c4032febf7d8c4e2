# The painted controls.
set(zeno_controls_files DoubleBuffer StripCell PointerGrab CFrame CText COnOffButton CRadioButton CSpinButton
  CTextSlider CLineEdit CSimpleNotifier FlashFrame FocusMark)
foreach(file ${zeno_controls_files})
  target_sources(zeno_widgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${file}.h ${CMAKE_CURRENT_LIST_DIR}/${file}.cpp)
endforeach()
target_sources(zeno_widgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SliderBinding.h)
