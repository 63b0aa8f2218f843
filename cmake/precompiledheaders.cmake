# Most of the time a translation unit of ours takes to compile is spent parsing Qt's headers, so each kind
# of target parses them once: the first target of a kind precompiles them and the others of that kind
# reuse its result. Targets share a precompiled header only when their compile definitions and options
# are alike (a test's definitions name its folder, so tests share within a folder); the compiler refuses a
# header precompiled with other definitions, and the warnings as errors turn that into a failed build
# rather than a silent slow one.
option(TREMVALE_PCH "Precompile Qt's headers once for each kind of target" ON)

# tremvale_share_pch(<target> <kind> <header>...): the target reuses the precompiled headers of the first
# target of its kind, or, being that first one, precompiles the headers named.
function(tremvale_share_pch target kind)
    if(NOT TREMVALE_PCH)
        return()
    endif()
    string(MAKE_C_IDENTIFIER "TREMVALE_PCH_${kind}" property)
    get_property(donor GLOBAL PROPERTY ${property})
    if(donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY ${property} ${target})
    endif()
endfunction()
