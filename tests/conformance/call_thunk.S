/* Calls into a gauge module through one checked frame, and the stubs that
 * fill the services slots this host does not serve. Assembled by
 * i686-w64-mingw32-gcc (GNU as, AT&T syntax); C symbols carry a leading
 * underscore on this target.
 *
 * checked_call(struct checked_call *c), cdecl. The record's first words are
 * laid out as conformance_host.c declares them:
 *     0 fn            4 nargs          8 args[6]
 *    32 eax          36 edx           40 ebx   44 esi   48 edi   52 ebp
 *    56 esp before the call           60 esp after it
 *    64 the caller's esp (kept here)  68 the enclosing call's record
 *    72 st0 (double)                  80 st0 held a value (0/1)
 *    84 x87 environment before (28 bytes)   112 after (28 bytes)
 * The callee is entered with ESP 16-byte aligned after its arguments and
 * with EBX, ESI, EDI and EBP holding patterns it must give back. Whatever it
 * leaves behind (registers, the stack pointer, x87 registers) is recorded,
 * and the caller's frame is restored from the record, so that a callee that
 * broke the convention is reported instead of crashing the host. Records
 * chain through word 68: a module routine may call a service that calls back
 * into the module (the version-610 needles), one checked frame inside another.
 */
        .text
        .globl  _checked_call
_checked_call:
        movl    4(%esp), %eax
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    _checked_current, %ecx
        movl    %ecx, 68(%eax)
        movl    %eax, _checked_current
        movl    %esp, 64(%eax)
        fnstenv 84(%eax)                /* fnstenv masks exceptions: */
        fldenv  84(%eax)                /* put the environment back at once */
        movl    4(%eax), %ecx           /* nargs */
        leal    (,%ecx,4), %edx
        subl    %edx, %esp
        andl    $-16, %esp
        addl    %edx, %esp
1:      testl   %ecx, %ecx
        jz      2f
        pushl   4(%eax,%ecx,4)          /* args[ecx - 1], last first */
        decl    %ecx
        jmp     1b
2:      movl    %esp, 56(%eax)
        movl    (%eax), %edx
        movl    $0x0EB10EB1, %ebx
        movl    $0x05150515, %esi
        movl    $0x0ED10ED1, %edi
        movl    $0x0EB90EB9, %ebp
        call    *%edx
        movl    _checked_current, %ecx
        movl    %eax, 32(%ecx)
        movl    %edx, 36(%ecx)
        movl    %ebx, 40(%ecx)
        movl    %esi, 44(%ecx)
        movl    %edi, 48(%ecx)
        movl    %ebp, 52(%ecx)
        movl    %esp, 60(%ecx)
        fnstenv 112(%ecx)
        fldenv  112(%ecx)
        movl    $0, 80(%ecx)
        fxam                            /* C3 C2 C0 = 1 0 1: ST0 empty */
        fnstsw  %ax
        andw    $0x4500, %ax
        cmpw    $0x4100, %ax
        je      3f
        fstpl   72(%ecx)
        movl    $1, 80(%ecx)
3:      ffree   %st(0)                  /* anything left over: the record has it */
        ffree   %st(1)
        ffree   %st(2)
        ffree   %st(3)
        ffree   %st(4)
        ffree   %st(5)
        ffree   %st(6)
        ffree   %st(7)
        movl    64(%ecx), %esp
        movl    68(%ecx), %eax
        movl    %eax, _checked_current
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

/* One stub per services slot: trap_N for a slot the host does not serve,
 * stale_N for the slots of a services table the host has moved away from.
 * Each pushes its slot number and calls the C reporter, which never returns
 * (so the unknown argument count does not matter). */
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47
trap_\n:
        pushl   $\n
        call    _trapped_slot
stale_\n:
        pushl   $\n
        call    _stale_slot
        .endr

        .section .rdata
        .globl  _trap_stubs
        .globl  _stale_stubs
        .balign 4
_trap_stubs:
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47
        .long   trap_\n
        .endr
_stale_stubs:
        .irp    n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47
        .long   stale_\n
        .endr

        .data
        .globl  _checked_current
        .balign 4
_checked_current:
        .long   0
